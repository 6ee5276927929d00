#pragma once
// The stored start date of local imports ("SMTPDate"): eight bytes of local time, hours, minutes,
// seconds and hundredths, then day, month and the year as a little-endian 16-bit number.
#include <optional>

#include "shell/SettingsStore.h"
#include "work/NewFileList.h"

namespace work {

shell::SmtpDate EncodeStartDate(Centiseconds when);
// None when the block does not hold a valid date and time.
std::optional<Centiseconds> DecodeStartDate(const shell::SmtpDate& stamp);
std::string StartDateText(Centiseconds when);

}  // namespace work
