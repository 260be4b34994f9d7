/*
 * Checks the fixed-size byte layout of an event record and the helpers around it.
 * EncodeEventRecord writes a little-endian sequence number at 0, the level at 8 and the time at
 * 12. Four texts follow, each led by a length byte: the message at 20 (up to 255 characters), then
 * the computer at 340, program at 404 and procedure at 468 (up to 63 each). Zero-filled reserved
 * bytes and the marker at 548 complete the record. DecodeEventRecord reverses this, clamping
 * lengths to their fields, and MakeEventRecord trims and cuts texts while leaving SequenceNumber
 * and Marker at 0.
 */
#include "storage/event_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quenlar {
namespace {

TzsEventRecord SampleRecord() {
  TzsEventRecord record;
  // Each byte differs, so the encoded order is visible: the lowest byte, 0x08, comes first.
  record.SequenceNumber = 0x0102030405060708;
  record.Level = 6;
  record.Time = 40000.5;
  record.Message = "Scan started";
  record.Computer = "PC-07";
  record.Program = "Skarvo.exe";
  record.Procedure = "TNetProbe.UpdateData";
  record.Marker = kEventRecordMarker;
  return record;
}

TEST(EventRecordEncodeTest, BytesAtTheirOffsets) {
  TEventRecordBytes expected{};
  const std::uint8_t sequence[] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  std::memcpy(&expected[0], sequence, 8);
  expected[8] = 6;  // level, little-endian int32
  const double time = 40000.5;
  std::memcpy(&expected[12], &time, 8);
  auto putText = [&](std::size_t offset, const std::string& text) {
    expected[offset] = static_cast<std::uint8_t>(text.size());
    std::memcpy(&expected[offset + 1], text.data(), text.size());
  };
  putText(20, "Scan started");
  putText(340, "PC-07");
  putText(404, "Skarvo.exe");
  putText(468, "TNetProbe.UpdateData");
  // The marker takes the last four bytes, 548 to 551; every byte not set here is expected to be
  // zero.
  expected[548] = expected[549] = expected[550] = expected[551] = 0xF0;

  EXPECT_EQ(EncodeEventRecord(SampleRecord()), expected);
}

TEST(EventRecordEncodeTest, TimeIsLittleEndianDouble) {
  TzsEventRecord record;
  record.Time = 1.0;  // 0x3FF0000000000000
  const TEventRecordBytes bytes = EncodeEventRecord(record);
  // The double's bit pattern is stored lowest byte first, so its two nonzero bytes come last.
  const std::uint8_t expected[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(std::memcmp(&bytes[12], expected, 8), 0);
}

TEST(EventRecordEncodeTest, NegativeLevelAndSequence) {
  TzsEventRecord record;
  record.SequenceNumber = -2;
  record.Level = -1;
  const TEventRecordBytes bytes = EncodeEventRecord(record);
  // Two's complement: -2 is FE followed by seven FF bytes, and -1 is four FF bytes.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], i == 0 ? 0xFE : 0xFF) << i;
  for (int i = 8; i < 12; ++i) EXPECT_EQ(bytes[i], 0xFF) << i;
}

TEST(EventRecordEncodeTest, TextsAreWindows1252) {
  TzsEventRecord record;
  record.Message = "caf\xC3\xA9 \xE2\x82\xAC";  // "café €"
  const TEventRecordBytes bytes = EncodeEventRecord(record);
  // The length byte counts six single-byte characters, not the nine UTF-8 bytes of the source
  // string.
  EXPECT_EQ(bytes[20], 6);
  // This character follows "caf" at bytes 21 to 23; the space at 25 comes before the last
  // character at 26.
  EXPECT_EQ(bytes[24], 0xE9);
  EXPECT_EQ(bytes[26], 0x80);
  // Decoding turns the single bytes back into the original UTF-8.
  EXPECT_EQ(DecodeEventRecord(bytes.data()).Message, record.Message);
}

TEST(EventRecordEncodeTest, OverlongTextsAreCutNotOverflowed) {
  TzsEventRecord record;
  record.Message = std::string(400, 'm');
  record.Computer = std::string(100, 'c');
  record.Program = std::string(100, 'p');
  record.Procedure = std::string(100, 'q');
  const TEventRecordBytes bytes = EncodeEventRecord(record);
  // The message is cut to 255 characters, the last at 20 + 255 = 275, and nothing spills into the
  // reserved bytes that follow.
  EXPECT_EQ(bytes[20], 255);
  EXPECT_EQ(bytes[275], 'm');
  for (std::size_t i = 276; i < 340; ++i) ASSERT_EQ(bytes[i], 0) << "reserved byte " << i;
  // Each name field is a length byte plus 63 characters: 340 + 63 = 403 is the computer's last
  // byte, and 404 starts the program.
  EXPECT_EQ(bytes[340], 63);
  EXPECT_EQ(bytes[403], 'c');
  EXPECT_EQ(bytes[404], 63);
  EXPECT_EQ(bytes[467], 'p');
  EXPECT_EQ(bytes[468], 63);
  EXPECT_EQ(bytes[531], 'q');
  for (std::size_t i = 532; i < 548; ++i) ASSERT_EQ(bytes[i], 0) << "reserved byte " << i;
}

TEST(EventRecordDecodeTest, RoundTrip) {
  const TzsEventRecord record = SampleRecord();
  EXPECT_EQ(DecodeEventRecord(EncodeEventRecord(record).data()), record);
}

TEST(EventRecordDecodeTest, MarkerReadWithoutDecoding) {
  TEventRecordBytes bytes = EncodeEventRecord(SampleRecord());
  EXPECT_EQ(EventRecordMarker(bytes.data()), kEventRecordMarker);
  // Zeroing the marker's third byte turns F0 F0 F0 F0 into F0 F0 00 F0, which reads little-endian
  // as 0xF000F0F0. EventRecordMarker reads it straight from the bytes, and DecodeEventRecord keeps
  // it as found.
  bytes[550] = 0;
  EXPECT_EQ(EventRecordMarker(bytes.data()), 0xF000F0F0u);
  EXPECT_EQ(DecodeEventRecord(bytes.data()).Marker, 0xF000F0F0u);
}

TEST(EventRecordDecodeTest, LengthBeyondFieldIsClamped) {
  TEventRecordBytes bytes{};
  // A stored length of 200 is clamped to the 63 characters the field holds.
  bytes[340] = 200;  // computer field holds at most 63
  std::memset(&bytes[341], 'x', 63);
  bytes[404] = 'y';  // the next field; must not be read as part of the computer name
  EXPECT_EQ(DecodeEventRecord(bytes.data()).Computer, std::string(63, 'x'));
}

TEST(MakeEventRecordTest, FillsFieldsLeavingSequenceAndMarker) {
  const TzsEventRecord record =
      MakeEventRecord("hello", 3, 41000.25, "Ostrend", "TService.Run", "PC-01");
  EXPECT_EQ(record.Message, "hello");
  EXPECT_EQ(record.Level, 3);
  EXPECT_EQ(record.Time, 41000.25);
  EXPECT_EQ(record.Program, "Ostrend");
  EXPECT_EQ(record.Procedure, "TService.Run");
  EXPECT_EQ(record.Computer, "PC-01");
  // Sequence number and marker are left at 0 for the writer to fill.
  EXPECT_EQ(record.SequenceNumber, 0);
  EXPECT_EQ(record.Marker, 0u);
}

TEST(MakeEventRecordTest, MessageTrimmedThenCut) {
  struct Case {
    std::string message;
    std::string expected;
  };
  const std::string long300 = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
    return text;
  }();
  // Leading and trailing blanks and control characters go, while inner blanks stay. Trimming comes
  // before the 255-character cut, so three leading spaces do not shift the kept text.
  const Case cases[] = {
      {"  padded\t\r\n", "padded"},
      {"\x01 inner  blanks kept \x1F", "inner  blanks kept"},
      {long300, long300.substr(0, 255)},
      {"   " + long300, long300.substr(0, 255)},  // trimmed before cutting
      {std::string(255, 'z'), std::string(255, 'z')},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeEventRecord(c.message, 0, 0, "", "", "").Message, c.expected) << c.message;
  }
}

TEST(MakeEventRecordTest, NamesCutTo63Characters) {
  const std::string name70 = std::string(60, 'n') + "0123456789";
  const TzsEventRecord record = MakeEventRecord("m", 0, 0, name70, name70, name70);
  const std::string name63 = name70.substr(0, 63);
  EXPECT_EQ(record.Computer, name63);
  EXPECT_EQ(record.Program, name63);
  EXPECT_EQ(record.Procedure, name63);
}

TEST(MakeEventRecordTest, CutCountsSingleByteCharacters) {
  // 70 two-byte UTF-8 characters are 70 characters of the file's code page.
  std::string name;
  for (int i = 0; i < 70; ++i) name += "\xC3\xA9";
  const TzsEventRecord record = MakeEventRecord("m", 0, 0, "", "", name);
  // 63 kept characters are 126 UTF-8 bytes in memory, while the encoded length byte counts 63.
  EXPECT_EQ(record.Computer.size(), 63u * 2);
  EXPECT_EQ(EncodeEventRecord(record)[340], 63);
}

TEST(EventLevelNameTest, AllLevels) {
  // Levels 0 to 7 have names padded to 13 characters, the length of the text that every other
  // level, negative ones included, gets.
  const std::pair<int, const char*> cases[] = {
      {0, "Emergency    "}, {1, "Alert        "}, {2, "Critical     "},  {3, "Error        "},
      {4, "Warning      "}, {5, "Notice       "}, {6, "Information  "},  {7, "Debug        "},
      {8, "Unknown Level"}, {9, "Unknown Level"}, {-1, "Unknown Level"},
  };
  for (const auto& [level, name] : cases) {
    EXPECT_EQ(EventLevelName(level), name) << level;
    EXPECT_EQ(EventLevelName(level).size(), 13u) << level;
  }
}

}  // namespace
}  // namespace quenlar
