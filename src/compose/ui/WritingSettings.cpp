/*
 * Copies the writing-related fields of the user's settings into the sender settings, header
 * defaults and template request that writing a message takes. Flags stored as integers become
 * bools, with any nonzero value meaning on.
 */
#include "compose/ui/WritingSettings.h"

namespace compose::ui {

store::SenderSettings SenderOf(const shell::UserSettings& s) {
  store::SenderSettings sender;
  sender.fromAddress = shell::FieldText(s.fromAddress);
  sender.replyToAddress = shell::FieldText(s.replyToAddress);
  sender.wrapColumn = s.wrapColumn;
  sender.returnReceipt = s.returnReceipt != 0;
  sender.sendImmediately = s.sendImmediately != 0;
  sender.saveOutgoing = s.saveOutgoing != 0;
  return sender;
}

HeaderDefaults HeaderDefaultsOf(const shell::UserSettings& s) {
  return HeaderDefaults{s.sendImmediately != 0, s.saveOutgoing != 0, s.returnReceipt != 0, s.quoteOnReply != 0};
}

ComposeRequest TemplateRequestOf(const shell::UserSettings& s, const std::string& section) {
  ComposeRequest request;
  // The width comes from EffectiveWrapColumn, while the macro words get the raw wrapColumn, so the
  // two can differ. An empty section leaves the request's own default.
  request.width = s.EffectiveWrapColumn();
  if (!section.empty()) request.section = section;
  request.words.fromAddress = shell::FieldText(s.fromAddress);
  request.words.wrapColumn = s.wrapColumn;
  return request;
}

}  // namespace compose::ui
