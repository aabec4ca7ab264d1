// libFuzzer target over the endpoint's frame decoder and call reader: the
// bytes another program of the user may send to the add-in's socket.
//
// Every input is decoded as a frame stream, frame after frame. The decoder
// must never read past the bytes, must refuse every length over the limit
// and every payload that is no clean UTF-8, and a frame it completes must
// encode back to exactly its bytes. Each completed text is read as a call;
// a call it accepts must survive writing it again (the call text of its id
// and its arguments joined as comma text reads back to the same call).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ide/endpoint/CommFrame.h"

namespace {

using namespace qor;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckCall(const String& text) {
  const TCallParse parse = ParseCallText(text);
  Check(parse.Call.has_value() == (parse.Refusal == TCallRefusal::None));
  if (!parse.Call) return;
  const TEndpointCall& call = *parse.Call;
  Check(call.Id == kGotoFileLineCall || call.Id == kLocateEntityCall);
  Check(call.Arguments.size() == 3);
  Check(call.Line >= 0 && call.Column >= 0);
  const auto again = FormatCallText(call.Id, JoinCommaText(call.Arguments));
  Check(again.has_value());
  const TCallParse reread = ParseCallText(*again);
  Check(reread.Call.has_value());
  Check(reread.Call->Id == call.Id && reread.Call->Arguments == call.Arguments);
  Check(reread.Call->Line == call.Line && reread.Call->Column == call.Column);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The payload alone, as if it had come in a frame.
  if (IsCleanUtf8(bytes)) CheckCall(FromUtf8(bytes));
  while (!bytes.empty()) {
    const TFrameDecode frame = DecodeFrame(bytes);
    if (bytes.size() >= kFrameHeaderBytes && FrameLength(bytes) > kMaxEndpointFrame)
      Check(frame.Status == TFrameStatus::TooLarge);
    if (frame.Status != TFrameStatus::Complete) {
      Check(frame.Consumed == 0);
      break;
    }
    Check(frame.Consumed >= kFrameHeaderBytes && frame.Consumed <= bytes.size());
    Check(frame.Consumed - kFrameHeaderBytes <= kMaxEndpointFrame);
    Check(EncodeFrame(frame.Text) == bytes.substr(0, frame.Consumed));
    CheckCall(frame.Text);
    bytes.remove_prefix(frame.Consumed);
  }
  return 0;
}
