/*
 * Checks the readers and writers for "key = value" items in configuration files. The fixture
 * writes one file with sound and malformed items and holds it open for the length of a test; the
 * last test writes its own file and reads it back.
 */
#include <gtest/gtest.h>

#include "testing/test_host.h"

using orvex::testing::TestHost;

class ConfigItems : public ::testing::Test {
  protected:
    ConfigItems() {
        t_.writeFile("Config/Items.cfg",
                     "; class configuration\n"
                     "Module = OrvexVessel\n"
                     "  ROMPath = Config\\Orvex\\ROM   ; trailing comment\n"
                     "Count = 42\n"
                     "Mass = 1.5e4\n"
                     "UseRealRCS = TRUE\n"
                     "EnableMCADebug = false\n"
                     "Offset = 1 -2.5 3e2\n"
                     "BadInt = 12abc\n"
                     "BadFloat = fast\n"
                     "BadBool = maybe\n"
                     "ShortVec = 1 2\n"
                     "Long = 0123456789ABCDEF\n");
        f_ = oapiOpenFile("Config/Items.cfg", FILE_IN);
    }
    // Runs before the members are destroyed, so the file is closed while its host still lives.
    ~ConfigItems() override { oapiCloseFile(f_, FILE_IN); }
    TestHost t_;
    FILEHANDLE f_ = nullptr;
};

TEST_F(ConfigItems, EachReaderTakesItsTypeWithKeysMatchedIgnoringCase) {
    ASSERT_NE(f_, nullptr);
    char s[64];
    // The value must lose the blanks around it and the trailing comment from the semicolon on, but
    // keep its backslashes.
    ASSERT_TRUE(oapiReadItem_string(f_, "rompath", s, sizeof s));
    EXPECT_STREQ(s, "Config\\Orvex\\ROM");
    int i = 0;
    ASSERT_TRUE(oapiReadItem_int(f_, "Count", i));
    EXPECT_EQ(i, 42);
    double d = 0;
    ASSERT_TRUE(oapiReadItem_float(f_, "MASS", d));
    EXPECT_DOUBLE_EQ(d, 1.5e4);
    bool b = false;
    ASSERT_TRUE(oapiReadItem_bool(f_, "UseRealRCS", b));
    EXPECT_TRUE(b);
    // Here b is still true from the item before, so a reader that reports success without storing
    // false is caught.
    ASSERT_TRUE(oapiReadItem_bool(f_, "EnableMCADebug", b));
    EXPECT_FALSE(b);
    VECTOR3 v;
    ASSERT_TRUE(oapiReadItem_vec(f_, "Offset", v));
    EXPECT_EQ(v, _V(1, -2.5, 300));
}

TEST_F(ConfigItems, AbsentOrMalformedItemsReportFailureAndLeaveTheValue) {
    // The outputs start with values that are not in the file, so a reader that writes before it
    // fails is noticed.
    int i = 7;
    double d = 7;
    bool b = true;
    VECTOR3 v = _V(7, 7, 7);
    char s[8] = "keep";
    // Leading digits are not enough: "12abc" must fail as a whole and not give 12.
    EXPECT_FALSE(oapiReadItem_int(f_, "BadInt", i));
    EXPECT_FALSE(oapiReadItem_int(f_, "Missing", i));
    EXPECT_FALSE(oapiReadItem_float(f_, "BadFloat", d));
    EXPECT_FALSE(oapiReadItem_bool(f_, "BadBool", b));
    EXPECT_FALSE(oapiReadItem_bool(f_, "Missing", b));
    // With two of three components present, even x and y must stay at 7.
    EXPECT_FALSE(oapiReadItem_vec(f_, "ShortVec", v));
    EXPECT_FALSE(oapiReadItem_string(f_, "Missing", s, sizeof s));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 7);
    EXPECT_TRUE(b);
    EXPECT_EQ(v, _V(7, 7, 7));
    EXPECT_STREQ(s, "keep");
    EXPECT_FALSE(oapiReadItem_int(nullptr, "Count", i));
}

TEST_F(ConfigItems, StringReaderCutsAtTheBufferLength) {
    char s[8];
    ASSERT_TRUE(oapiReadItem_string(f_, "Long", s, sizeof s));
    // Seven characters and the terminating zero fill the 8 bytes; a cut value still counts as
    // read.
    EXPECT_STREQ(s, "0123456");
}

TEST_F(ConfigItems, WrittenItemsReadBack) {
    FILEHANDLE w = oapiOpenFile("Config/Written.cfg", FILE_OUT);
    oapiWriteItem_string(w, "Name", "STS-1");
    oapiWriteItem_int(w, "OPS", 101);
    oapiWriteItem_float(w, "LTime", 0.1);
    oapiWriteItem_bool(w, "UseRMS", true);
    oapiWriteItem_vec(w, "Pos", _V(1.25, -2, 3));
    // The file is closed before it is opened again, so the reader finds all items on disk.
    oapiCloseFile(w, FILE_OUT);
    FILEHANDLE r = oapiOpenFile("Config/Written.cfg", FILE_IN);
    ASSERT_NE(r, nullptr);
    char s[16];
    int i = 0;
    double d = 0;
    bool b = false;
    VECTOR3 v;
    EXPECT_TRUE(oapiReadItem_string(r, "Name", s, sizeof s));
    EXPECT_TRUE(oapiReadItem_int(r, "OPS", i));
    EXPECT_TRUE(oapiReadItem_float(r, "LTime", d));
    EXPECT_TRUE(oapiReadItem_bool(r, "UseRMS", b));
    EXPECT_TRUE(oapiReadItem_vec(r, "Pos", v));
    oapiCloseFile(r, FILE_IN);
    EXPECT_STREQ(s, "STS-1");
    EXPECT_EQ(i, 101);
    // An exact comparison on purpose: 0.1 has no exact binary form, so the writer must put out
    // enough digits to give back the same double.
    EXPECT_EQ(d, 0.1);
    EXPECT_TRUE(b);
    EXPECT_EQ(v, _V(1.25, -2, 3));
}
