// The string types under the names the host's file and output layers use.
#pragma once

#include "String/StringType.hpp"

namespace RC::File {

using StringType = RC::StringType;
using StringViewType = RC::StringViewType;
using CharType = RC::CharType;

} // namespace RC::File
