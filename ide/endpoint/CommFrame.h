// The wire form of the add-in's endpoint: what other programs send to open
// a file at a position or to show a type or member, and how one frame of
// bytes becomes one call.
//
// A call is the text "@" + the call id as five decimal digits + ":" + the
// argument text. The argument text is the platform's comma text: items
// separated by ",", an item holding a blank, a comma, a double quote or a
// control character enclosed in double quotes with inner quotes doubled; a
// single empty item is written as two double quotes.
//
// The endpoint's calls, arguments by position:
//   1026  go to a file position  file name, line, column (integers >= 0)
//   1027  locate an entity       locator (".pas", ".cs" or a file name),
//                                type name, member name (may be empty)
//
// Reading is strict, and answers the reason of a refusal: "@", exactly five
// digits, ":", a known id, exactly three arguments, and for 1026 a line and
// a column that are decimal numbers of at most 9 digits. Nothing else is a
// call (there is no other meaning for a text that is not one).
//
// A frame on the socket is four bytes of length (big-endian) followed by
// that many bytes of UTF-8 call text; the length is at most
// kMaxEndpointFrame, the text is valid UTF-8 (no overlong forms, no
// surrogates) and holds no NUL. The answer is one byte: '1' when the call
// was accepted, '0' when it was refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kQorEndpointName = u"QOR_COMM_ENDPOINT";
inline constexpr int kGotoFileLineCall = 1026;
inline constexpr int kLocateEntityCall = 1027;
inline constexpr int kMaxCallId = 99999;
inline constexpr std::size_t kMaxEndpointFrame = 64 * 1024;
inline constexpr std::size_t kFrameHeaderBytes = 4;

// ---- comma text ------------------------------------------------------------------

String JoinCommaText(const std::vector<String>& items);
std::vector<String> SplitCommaText(StringView text);

// ---- call text ---------------------------------------------------------------------

// "@%5.5d:" + arguments; nothing for an id outside 0 .. kMaxCallId (five
// digits would no longer hold it).
[[nodiscard]] std::optional<String> FormatCallText(int id, StringView arguments);

struct TEndpointCall {
  int Id = -1;
  std::vector<String> Arguments;
  // The integer arguments of 1026 (line, column); 0 otherwise.
  int Line = 0;
  int Column = 0;
};

enum class TCallRefusal : std::uint8_t {
  None,
  NotACall,       // no "@", five digits and ":"
  UnknownId,      // not 1026 or 1027
  ArgumentCount,  // not exactly three arguments
  BadNumber,      // a line or column that is no number of at most 9 digits
};

struct TCallParse {
  std::optional<TEndpointCall> Call;
  TCallRefusal Refusal = TCallRefusal::None;
};

TCallParse ParseCallText(StringView text);

// ---- frames ------------------------------------------------------------------------

enum class TFrameStatus : std::uint8_t {
  Complete,    // one frame; Text holds its call text, Consumed its bytes
  Incomplete,  // the bytes end inside the header or the payload
  TooLarge,    // the header announces more than kMaxEndpointFrame
  BadText,     // the payload is no valid UTF-8 or holds a NUL
};

struct TFrameDecode {
  TFrameStatus Status = TFrameStatus::Incomplete;
  String Text;
  std::size_t Consumed = 0;
};

// The payload length the header announces (bytes holds at least 4).
std::uint32_t FrameLength(std::string_view header);
// Decodes the frame at the start of bytes.
TFrameDecode DecodeFrame(std::string_view bytes);
// Valid UTF-8 without NUL.
bool IsCleanUtf8(std::string_view bytes);
// The header and the UTF-8 call text; empty for a text over the limit.
std::string EncodeFrame(StringView callText);

}  // namespace qor
