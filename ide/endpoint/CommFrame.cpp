/*
 * Converts endpoint calls between their parts, their text form and length-prefixed byte frames.
 * The text is "@", five digits of call id, ":" and the arguments as comma text; a frame is a
 * big-endian byte count followed by that text in UTF-8. Decoding works on a growing buffer and
 * reports a frame as complete only when its whole payload is there, after which ParseCallText
 * checks the text and names the reason for a refusal.
 */
#include "ide/endpoint/CommFrame.h"

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/TextEncoding.h"

namespace qor {

// The string list does the quoting, so an argument that holds a comma comes back from
// SplitCommaText as one item.
String JoinCommaText(const std::vector<String>& items) {
  TStringList list;
  for (const String& item : items) list.Add(item);
  return list.CommaText();
}

std::vector<String> SplitCommaText(StringView text) {
  TStringList list;
  list.SetCommaText(text);
  std::vector<String> items;
  items.reserve(static_cast<std::size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

std::optional<String> FormatCallText(int id, StringView arguments) {
  if (id < 0 || id > kMaxCallId) return std::nullopt;
  String text = u"@00000:";
  // Digits are written from the right over the zeros: 1026 fills positions 5 to 2 with 6, 2, 0, 1
  // and gives "@01026:".
  for (int i = 5, rest = id; i >= 1; --i, rest /= 10)
    text[static_cast<std::size_t>(i)] = static_cast<Char>(u'0' + rest % 10);
  text.append(arguments);
  return text;
}

namespace {

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// A decimal number of 1 to 9 digits (fits an int32, never negative).
std::optional<int> SmallNumber(const String& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (Char c : text) {
    // Signs and blanks fail here too, so "-1" is refused.
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

TCallParse Refuse(TCallRefusal why) {
  TCallParse result;
  result.Refusal = why;
  return result;
}

}  // namespace

TCallParse ParseCallText(StringView text) {
  if (text.size() < 7 || text[0] != u'@' || text[6] != u':') return Refuse(TCallRefusal::NotACall);
  int id = 0;
  for (std::size_t i = 1; i <= 5; ++i) {
    if (!IsDigit(text[i])) return Refuse(TCallRefusal::NotACall);
    id = id * 10 + (text[i] - u'0');
  }
  if (id != kGotoFileLineCall && id != kLocateEntityCall) return Refuse(TCallRefusal::UnknownId);
  TEndpointCall call;
  call.Id = id;
  call.Arguments = SplitCommaText(text.substr(7));
  if (call.Arguments.size() != 3) return Refuse(TCallRefusal::ArgumentCount);
  // Only this call carries numbers; for the other one Line and Column keep their defaults.
  if (id == kGotoFileLineCall) {
    const auto line = SmallNumber(call.Arguments[1]);
    const auto column = SmallNumber(call.Arguments[2]);
    if (!line || !column) return Refuse(TCallRefusal::BadNumber);
    call.Line = *line;
    call.Column = *column;
  }
  TCallParse result;
  result.Call = std::move(call);
  return result;
}

std::uint32_t FrameLength(std::string_view header) {
  std::uint32_t length = 0;
  // The caller must supply at least kFrameHeaderBytes bytes. The cast keeps bytes from 0x80 up
  // from being sign-extended into the higher bits.
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i) length = (length << 8) | static_cast<unsigned char>(header[i]);
  return length;
}

// NUL is valid UTF-8, so it needs a test of its own.
bool IsCleanUtf8(std::string_view bytes) { return bytes.find('\0') == std::string_view::npos && IsValidUtf8(bytes); }

TFrameDecode DecodeFrame(std::string_view bytes) {
  TFrameDecode result;
  if (bytes.size() < kFrameHeaderBytes) return result;
  const std::uint32_t length = FrameLength(bytes);
  // Judged from the header alone, so an oversized frame is refused without waiting for its
  // payload.
  if (length > kMaxEndpointFrame) {
    result.Status = TFrameStatus::TooLarge;
    return result;
  }
  // Subtracting cannot wrap, as the header size was checked above. The untouched result tells the
  // caller to read more.
  if (bytes.size() - kFrameHeaderBytes < length) return result;
  const std::string_view payload = bytes.substr(kFrameHeaderBytes, length);
  if (!IsCleanUtf8(payload)) {
    result.Status = TFrameStatus::BadText;
    return result;
  }
  result.Status = TFrameStatus::Complete;
  result.Text = FromUtf8(payload);
  // Bytes behind this frame are left to the caller, who drops Consumed bytes and decodes again.
  result.Consumed = kFrameHeaderBytes + length;
  return result;
}

std::string EncodeFrame(StringView callText) {
  const std::string payload = ToUtf8(callText);
  // The limit counts UTF-8 bytes, not characters. An empty result means refusal, since even a
  // frame without text has its header.
  if (payload.size() > kMaxEndpointFrame) return std::string();
  std::string frame(kFrameHeaderBytes, '\0');
  const auto length = static_cast<std::uint32_t>(payload.size());
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i)
    frame[i] = static_cast<char>((length >> (8 * (kFrameHeaderBytes - 1 - i))) & 0xFF);
  return frame + payload;
}

}  // namespace qor
