// The layouts shipped in the resource directory: every layout a key
// switches to exists, the rows of each layout are equally wide so the
// keyboard is a rectangle, and the keys send what their labels say.
#include "kelkeyboardfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// Builds the path of the shipped layout file under the RDROOT tree. Without RDROOT it gives an
// empty string, which SetUp turns into a failed assertion rather than an attempt to open a
// relative path.
std::string shippedFile()
{
    const char* root = std::getenv("RDROOT");
    return root ? std::string(root) + "/src/lib/pgl/vrn/resources/vrn.kskeyboard" : std::string();
}

class ShippedLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(shippedFile().empty()) << "RDROOT is not set";
        // parseFile gives 0 on success. A fatal failure here stops the test before its body, so no
        // test walks an empty set of layouts.
        ASSERT_EQ(file.parseFile(shippedFile()), 0) << shippedFile();
    }

    // What the keys of a layout send, by their labels.
    std::map<std::string, std::string> sends(const std::string& layout)
    {
        // Maps each label to the bytes its key sends, so a later key with the same label replaces
        // an earlier one. Blank keys are left out. A character key's keyChar is encoded back to
        // UTF-8 so that both kinds of key compare as byte strings.
        std::map<std::string, std::string> out;
        for (const KelKeyboardLine& line : file.getKeyboard(layout)->keyboardLines())
            for (const auto& key : line)
                if (!key->isBlank())
                    out[key->getLabel()] = key->keyChar ? kel_utf8_encode(key->keyChar) : key->getKeyString();
        return out;
    }

    KelKeyboardFile file;
};

TEST_F(ShippedLayouts, SwitchOnlyToLayoutsThatExist)
{
    ASSERT_NE(file.getKeyboard("default"), nullptr);  // shown when a session names none
    for (const auto& [name, model] : file.getKeyboards())
        for (const KelKeyboardLine& line : model->keyboardLines())
            for (const auto& key : line) {
                // Only keys that switch layout are checked, and the message names both the source
                // layout and the missing target.
                if (!key->shiftTo.empty()) {
                    EXPECT_NE(file.getKeyboard(key->shiftTo), nullptr) << name << " -> " << key->shiftTo;
                }
            }
}

TEST_F(ShippedLayouts, FitTheirView)
{
    for (const auto& [name, model] : file.getKeyboards()) {
        // The first line's width in key units is the reference that every other line must equal,
        // which is what makes the keyboard a rectangle.
        float units = model->lineSize(model->keyboardLines().front());
        for (int width : {400, 800, 1280}) {
            // A height of 0 lets layout compute the height from the width. The loop then checks
            // that each line starts at or after 0 and ends within the view.
            ASSERT_EQ(model->layout(width, 0), 0) << name;
            for (const KelKeyboardLine& line : model->keyboardLines()) {
                EXPECT_FLOAT_EQ(model->lineSize(line), units) << name;
                const KelKey& last = *line.back();
                EXPECT_GE(line.front()->x(), 0) << name << " at " << width;
                EXPECT_LE(last.x() + last.width(), width) << name << " at " << width;
            }
        }
    }
}

TEST_F(ShippedLayouts, EveryKeyDoesSomething)
{
    for (const auto& [name, model] : file.getKeyboards())
        for (const KelKeyboardLine& line : model->keyboardLines())
            for (const auto& key : line) {
                if (key->isBlank())
                    continue;
                EXPECT_FALSE(key->getLabel().empty()) << name;
                // A key does something if it types a character, sends a string or switches layout.
                EXPECT_TRUE(key->keyChar || !key->getKeyString().empty() || !key->shiftTo.empty())
                    << name << " key " << key->getLabel() << " does nothing";
            }
}

TEST_F(ShippedLayouts, KeysSendWhatTheirLabelsSay)
{
    std::map<std::string, std::string> d = sends("default");
    // Brackets, backslash and control characters need bracketed keys or escapes in the layout
    // file, so these check the decoded bytes. "^@" must send one NUL byte, which is why it is
    // compared against a one-character string.
    EXPECT_EQ(d["["], "[");
    EXPECT_EQ(d["]"], "]");
    EXPECT_EQ(d["\\"], "\\");
    EXPECT_EQ(d["Space"], " ");
    EXPECT_EQ(d["Esc"], "\x1b");
    EXPECT_EQ(d["Tab"], "\t");
    EXPECT_EQ(d["Enter"], "\r");
    EXPECT_EQ(d["Back"], "\b");
    EXPECT_EQ(d["Del"], "\x7f");
    EXPECT_EQ(sends("shifted")["|"], "|");
    std::map<std::string, std::string> c = sends("control");
    EXPECT_EQ(c["^@"], std::string(1, '\0'));
    EXPECT_EQ(c["^A"], "\x01");
    EXPECT_EQ(c["^Z"], "\x1a");
    EXPECT_EQ(c["^["], "\x1b");
    EXPECT_EQ(c["^\\"], "\x1c");
    EXPECT_EQ(c["^]"], "\x1d");
    EXPECT_EQ(c["^^"], "\x1e");
    EXPECT_EQ(c["^_"], "\x1f");
}

} // namespace
