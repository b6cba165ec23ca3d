// The code page stand-in: round trips, capacities counted in bytes with the
// terminator, and refusal of invalid input.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace {

// "北京市海淀区" in UTF-8 and in GBK.
const char kUtf8[] = "\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82\xE6\xB5\xB7\xE6\xB7\x80\xE5\x8C\xBA";
const char kGbk[] = "\xB1\xB1\xBE\xA9\xCA\xD0\xBA\xA3\xB5\xED\xC7\xF8";
// Each character is one UTF-16 unit, so the same text takes 18 bytes in UTF-8, 12 in GBK and 6
// units here, terminators aside.
const char16_t kWide[] = u"北京市海淀区";

struct RoundTrip {
  unsigned codePage;
  const char* bytes;
};

TEST(CodePage, ChineseRoundTrips) {
  // 54936 is GB18030, which keeps GBK's two-byte codes, so both pages share the same bytes.
  for (RoundTrip c : {RoundTrip{65001, kUtf8}, RoundTrip{936, kGbk}, RoundTrip{54936, kGbk}}) {
    SCOPED_TRACE(c.codePage);
    char16_t wide[32];
    ASSERT_TRUE(MbyteToWchar(c.codePage, c.bytes, wide, sizeof wide));
    EXPECT_EQ(std::u16string(kWide), std::u16string(wide));
    char back[64];
    ASSERT_TRUE(WcharToMbyte(c.codePage, wide, back, sizeof back));
    EXPECT_STREQ(c.bytes, back);
  }
}

TEST(CodePage, MixedAsciiAndWestern) {
  char16_t wide[32];
  // One-byte and two-byte characters mix in GBK: the six bytes before the terminator become five
  // units.
  ASSERT_TRUE(MbyteToWchar(936, "A1\xB1\xB1 z", wide, sizeof wide));
  EXPECT_EQ(std::u16string(u"A1北 z"), std::u16string(wide));
  ASSERT_TRUE(MbyteToWchar(1252, "Caf\xE9", wide, sizeof wide));
  EXPECT_EQ(std::u16string(u"Café"), std::u16string(wide));
  char back[8];
  ASSERT_TRUE(WcharToMbyte(1252, u"Café", back, sizeof back));
  EXPECT_STREQ("Caf\xE9", back);
}

TEST(CodePage, CapacityIsInBytesWithTheTerminator) {
  // Six characters need 7 units (14 bytes) to widen.
  for (bool ascii : {false, true}) {
    // Widening counts units, not source bytes, so six ASCII bytes and twelve GBK bytes need the
    // same capacity.
    SCOPED_TRACE(ascii);
    const char* src = ascii ? "abcdef" : kGbk;
    char16_t wide[8];
    // The fill value marks units the conversion did not write.
    for (char16_t& u : wide) u = 0x7777;
    EXPECT_TRUE(MbyteToWchar(936, src, wide, 14));
    EXPECT_EQ(0, wide[6]);
    EXPECT_EQ(0x7777, wide[7]) << "nothing past the capacity";
    for (char16_t& u : wide) u = 0x7777;
    EXPECT_FALSE(MbyteToWchar(936, src, wide, 12));  // one unit too small
    // A failed conversion leaves an empty string, not a cut one, and still writes nothing past the
    // capacity.
    EXPECT_EQ(0, wide[0]);
    EXPECT_EQ(0x7777, wide[6]);
    EXPECT_FALSE(MbyteToWchar(936, src, wide, 13));  // odd byte capacity: 6 units
  }

  // Narrowing: 12 GBK bytes need 13; 512 bytes of wide take at most 255 units.
  char narrow[16];
  std::memset(narrow, 'x', sizeof narrow);
  EXPECT_TRUE(WcharToMbyte(936, kWide, narrow, 13));
  EXPECT_STREQ(kGbk, narrow);
  std::memset(narrow, 'x', sizeof narrow);
  // The 12 bytes of text would fit, but not the terminator; narrow[12] is the first byte past the
  // capacity.
  EXPECT_FALSE(WcharToMbyte(936, kWide, narrow, 12));
  EXPECT_EQ('x', narrow[12]);
  std::memset(narrow, 'x', sizeof narrow);
  EXPECT_FALSE(WcharToMbyte(936, u"abc", narrow, 3));
  EXPECT_EQ('x', narrow[3]);

  // 255 characters and the terminator are 256 units, exactly 512 bytes; 256 characters would need
  // 514. The array holds 257 units, so only the stated capacity sets the limit.
  std::string longest(255, 'a'), tooLong(256, 'a');
  char16_t big[257];
  EXPECT_TRUE(MbyteToWchar(65001, longest.c_str(), big, 512));
  EXPECT_FALSE(MbyteToWchar(65001, tooLong.c_str(), big, 512));
}

TEST(CodePage, InvalidInputFails) {
  char16_t wide[16];
  char narrow[16];
  EXPECT_FALSE(MbyteToWchar(65001, "ab\xC3", wide, sizeof wide));    // cut sequence
  EXPECT_FALSE(MbyteToWchar(65001, "\xFF\xFE", wide, sizeof wide));  // never valid in UTF-8
  EXPECT_FALSE(MbyteToWchar(936, "\xB1", wide, sizeof wide));        // half a GBK character
  EXPECT_EQ(0, wide[0]);
  // 0xD800 is the first half of a surrogate pair with no second half after it, so it has no UTF-8
  // form.
  const char16_t lone[] = {u'a', 0xD800, 0};
  EXPECT_FALSE(WcharToMbyte(65001, lone, narrow, sizeof narrow));
  EXPECT_FALSE(WcharToMbyte(1252, u"北", narrow, sizeof narrow));  // not representable
  EXPECT_FALSE(MbyteToWchar(12345, "a", wide, sizeof wide));       // unknown code page
  EXPECT_FALSE(MbyteToWchar(936, nullptr, wide, sizeof wide));
  EXPECT_FALSE(MbyteToWchar(936, "a", nullptr, 16));
  // With capacity 0 there is no room even for the terminator.
  EXPECT_FALSE(WcharToMbyte(936, u"a", narrow, 0));
}

TEST(CodePage, CurrentCodePage) {
  EXPECT_EQ(936u, GetCodePage());
  // An unknown code page is refused and the current one stays in force.
  EXPECT_FALSE(SetCurrentCodePage(4242));
  EXPECT_EQ(936u, GetCodePage());
  EXPECT_TRUE(SetCurrentCodePage(65001));
  EXPECT_EQ(65001u, GetCodePage());
  // The setting outlives the test, so 936 is put back for whatever runs next, including a repeat
  // of this test.
  EXPECT_TRUE(SetCurrentCodePage(936));
}

}  // namespace
