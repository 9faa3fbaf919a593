// The user's number format on Windows, as the readout shows numbers.
#pragma once

#include <string>

namespace ratiowise::winsys {

// The decimal separator of the user's default locale (the Region settings' "Decimal symbol",
// GetLocaleInfoEx LOCALE_SDECIMAL), in UTF-8; "." when the system gives none.
std::string UserDecimalSeparator();

} // namespace ratiowise::winsys
