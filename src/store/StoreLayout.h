#pragma once
// Where things live. Every path is relative to the program's working directory; a profile's mail
// store is the directory its settings name (`userDirectory`).
#include <string_view>

namespace store {

inline constexpr std::string_view kProgramProfile = "OSTRC.INI";
inline constexpr std::string_view kDefaultUserProfile = "mail.cfg";
inline constexpr std::string_view kUserProfileForm = "%s.cfg";
inline constexpr std::string_view kNewsProfile = "News.cfg";  // never a user profile

inline constexpr std::string_view kAddressBookFile = "ostr.adr";
inline constexpr std::string_view kGroupsFile = "ostr.grp";
inline constexpr std::string_view kFiltersFile = "ostr.flt";
inline constexpr std::string_view kTemplateFile = "ostr.tf";
inline constexpr std::string_view kSignatureFile = "ostr.sig";
inline constexpr std::string_view kInitialTemplateFile = "ostrtf.org";
inline constexpr std::string_view kInitialSignatureFile = "ostrsig.org";
inline constexpr std::string_view kInitialAddressBookFile = "ostradr.org";
inline constexpr std::string_view kTraceLogFile = "ostr.log";
inline constexpr std::string_view kBackupDirectory = "Backups$";
inline constexpr std::string_view kBackupSuffix = "-bak";

inline constexpr std::string_view kDefaultUserDirectory = "mail";
inline constexpr std::string_view kDefaultIndexFile = "ostr.ndx";
inline constexpr std::string_view kOutboxIndexExtension = "out";
inline constexpr std::string_view kFolderMasterIndex = "folders.ndx";
inline constexpr std::string_view kFolderIndex = "folder.ndx";
inline constexpr std::string_view kFolderDirectoryForm = "F%03ld";
inline constexpr std::string_view kEditorWorkFilePattern = "*.b$$";
inline constexpr std::string_view kDefaultAttachDirectory = "Attached";

// Message files: "%s%08lX.%s" — directory prefix, a stamp from the clock in seconds that grows with
// every name given in the directory (store/MessageFileName.h), extension.
inline constexpr std::string_view kReceivedExtension = "RCV";
inline constexpr std::string_view kOutgoingExtension = "OUT";

}  // namespace store
