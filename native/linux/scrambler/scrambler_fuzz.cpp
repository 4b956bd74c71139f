// Arbitrary transport texts and plain texts through the decoder and encoder.
#include <cstdint>
#include <cstring>
#include <string>

#include "scrambler.h"
#include "utf8_cut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  scrambler::PlainText plain;
  scrambler::Unscramble(text.c_str(), plain);
  if (std::memchr(plain, 0, sizeof(plain)) == nullptr) __builtin_trap();
  if (!modified_utf8::IsValid(plain, std::strlen(plain))) __builtin_trap();

  std::string hex_in = text;
  unsigned char bytes[512];
  uint32_t count = 0;
  if (hex_in.size() / 2 + 1 <= sizeof(bytes)) HexToAsc(hex_in.c_str(), bytes, &count);

  scrambler::PadSource pad{[](void*) {}, [](void*) { return 0x5A; }, nullptr};
  scrambler::TransportText form;
  scrambler::Scramble(text.data(), static_cast<uint32_t>(text.size()), pad, form);
  if (std::strlen(form) != 128) __builtin_trap();
  scrambler::Unscramble(form, plain);
  const size_t kept = std::strlen(plain);
  if (!modified_utf8::IsValid(plain, kept)) __builtin_trap();
  // The whole characters within the first 33 bytes, up to a zero byte,
  // come back unchanged when they are valid.
  std::string expect = text.size() > 33 ? text.substr(0, utf8cut::BoundaryLength(text.data(), 33)) : text;
  expect.resize(std::strlen(expect.c_str()));
  if (modified_utf8::IsValid(expect.data(), expect.size()) && expect != plain) __builtin_trap();
  return 0;
}
