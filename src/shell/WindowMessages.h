#pragma once
// The program's private window messages, numbered as posted.
namespace shell {

enum WindowMessage : int {
  UM_SAVEPLACEMENT = 8706,
  UM_FORMREADY = 8707,
  UM_ENTRYSENT = 8710,
  UM_MESSAGECLOSED = 8711,
  UM_SENDSTATUS = 8712,
  UM_MAILSTATUS = 8713,
  UM_CLOCK = 8714,
  UM_OPENSETTINGS = 8715,
  UM_NEWMAILCOUNT = 8716,
  UM_PASSWORD = 8717,
  UM_SENDPROGRESS = 8718,
  UM_LAYOUT = 8719,
  UM_ADDINDEXENTRY = 8721,
  UM_INITIALRUN = 8722,
  UM_PANESTYLE = 8723,
  UM_COUNTMISMATCH = 8724,
  UM_NOSAVEFAILED = 8725,
  UM_QUEUEUNSENT = 8726,
  UM_SETTINGSCLOSED = 8728,
  UM_LOGIN = 8729,
  UM_LOGOUT = 8730,
  UM_WINDOWCLOSED = 8731,
  UM_TOOLCLOSED = 8732,
  UM_RUNDONE = 8733,
  UM_MAILPROGRESS = 8734,
  UM_PLAYSOUND = 8737,
  UM_FOLDERSTATUS = 8738,
  UM_FONTTEST = 8739,
  UM_RETRYSEND = 8740,
  UM_FOLDERSCHANGED = 8741,
  UM_FOLDERUPDATED = 8742,
  UM_TRUSTCERTIFICATE = 8743,  // payload: a shell::CertificatePin the user agreed to
};

// Registry names of the long-lived shared objects.
// UM_ENTRYSENT's first parameter when the send thread reports a message it sent (the outbox view
// then marks the entry of that message file sent; the payload is the file's full path); 0 when a
// view only asks for the row of the named entry to be redrawn and saved.
inline constexpr int kEntrySentBySendThread = 1;

inline constexpr const char* kAddressBookObject = "AddressBook";
inline constexpr const char* kGroupManagerObject = "AddressGroupManager";
inline constexpr const char* kFilterManagerObject = "FilterManager";
inline constexpr const char* kTemplatesObject = "Templates";
inline constexpr const char* kWorkerThreadObject = "WorkerThread";
inline constexpr const char* kBitmapBankObject = "BitmapBank";
inline constexpr const char* kAppFrameObject = "AppFrame";
inline constexpr const char* kProgramProfileObject = "ProgramProfile";  // the kit::Profile of "OSTRC.INI"

}  // namespace shell
