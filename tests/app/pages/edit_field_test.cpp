// The subclassed edit field: key-downs reach the owner before the field, composition is reported and
// the syllables come out right, a tap raises the input panel, and the field's tear-down.
#include "platform/controls.h"
#include "platform/shell.h"
#include "screens/common/EditField.h"
#include "ui_harness.h"

namespace {

// Sets a field with ID 1000 at (16, 62) in a 480x800 popup whose messages the spy records, so a
// test can tell what the owner heard from what the field did. The field gets the focus, and the
// typed keys go to it.
class EditFieldTest : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::registerControlClasses(); // the owners are dialogs, whose creation does it
        spy = std::make_unique<testui::MessageSpy>();
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0xFFFFFF));
        field = new EditField();
        edit = field->create(parent, 16, 62, 354, 32, 1000);
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        testui::pump();
    }
    void TearDown() override {
        // tearDown() nulls the pointer it is given, so a test that has already torn the field down
        // arrives here with null, and the call has to accept that.
        EditField::tearDown(field);
        spy.reset();
        testui::UiTest::TearDown();
    }
    std::wstring text() const {
        wchar_t buffer[260] = {};
        GetWindowTextW(edit, buffer, 260);
        return buffer;
    }

    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
    HWND edit = nullptr;
    EditField* field = nullptr;
};

TEST_F(EditFieldTest, IsAnAutoScrollingChildEditWithItsId) {
    // The mask drops bits 8 to 15 of the style. What remains is WS_CHILD, WS_VISIBLE,
    // WS_CLIPSIBLINGS and WS_CLIPCHILDREN (0x56000000) plus ES_AUTOHSCROLL (0x80).
    EXPECT_EQ((DWORD)GetWindowLongW(edit, GWL_STYLE) & 0xFFFF00FF, 0x56000080u);
    EXPECT_EQ(GetDlgCtrlID(edit), 1000);
    EXPECT_EQ((EditField*)GetWindowLongW(edit, GWL_USERDATA), field);
    RECT r{};
    GetWindowRect(edit, &r);
    // The popup sits at (0, 0) without a frame, so screen coordinates equal the ones given to
    // create().
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.right - r.left, 354);
}

TEST_F(EditFieldTest, AKeyDownReachesTheOwnerBeforeTheField) {
    testui::typeText(L"서울역");
    std::wstring seenByOwner;
    spy->setHandler(parent, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN && w == VK_BACK) {
            // Reads the text at the moment the owner is told. Had the field handled the key first,
            // this would already be "서울".
            seenByOwner = text();
        }
        return std::nullopt;
    });
    testui::key(VK_BACK);
    EXPECT_EQ(seenByOwner, L"서울역") << "the owner hears it before the field deletes";
    EXPECT_EQ(text(), L"서울");
    EXPECT_EQ(spy->count(parent, WM_KEYDOWN), 1);
    SendMessageW(edit, WM_IME_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(spy->count(parent, WM_IME_KEYDOWN), 1);
}

TEST_F(EditFieldTest, CompositionIsReportedUntilTheNextKeyOrCharacter) {
    platform::injectComposition(L"ㅎ");
    testui::pump();
    EXPECT_EQ(field->composing, 1);
    platform::injectComposition(L"한");
    testui::pump();
    EXPECT_EQ(field->composing, 1);
    EXPECT_NE(field->lastCompositionFlags, 0u);
    EXPECT_EQ(text(), L"") << "a syllable being composed is not text yet";
    platform::injectCommit(L"한");
    testui::pump();
    EXPECT_EQ(field->composing, 0) << "the committed character ends it";
    EXPECT_EQ(text(), L"한");
    testui::compose({L"ㄱ", L"그", L"글"}, L"글");
    EXPECT_EQ(text(), L"한글");
    platform::injectComposition(L"ㅇ");
    testui::pump();
    // Here the syllable is still unfinished: the key-down alone has to reset the flag, with no
    // committed character before it.
    testui::key(VK_BACK);
    EXPECT_EQ(field->composing, 0);
    // The owner's own writes: the flag it raises around them is the field's, the change notice still comes.
    spy->clear();
    field->programmaticChange = 1;
    SetWindowTextW(edit, L"시청");
    field->programmaticChange = 0;
    EXPECT_EQ(text(), L"시청");
    // The spy was cleared before the write, so notices from the earlier typing cannot satisfy this
    // check.
    EXPECT_TRUE(spy->saw(parent, WM_COMMAND));
}

TEST_F(EditFieldTest, ATapRaisesTheInputPanel) {
    // The panel is lowered first, so SIPF_ON can only come from the tap. (100, 78) is inside the
    // field, which spans 16 to 370 across and 62 to 94 down.
    SipShowIM(SIPF_OFF);
    testui::tap(100, 78);
    SIPINFO info{};
    info.cbSize = sizeof info;
    SipGetInfo(&info);
    EXPECT_TRUE(info.fdwFlags & SIPF_ON);
}

TEST_F(EditFieldTest, WithoutItsObjectTheFieldIsLeftToTheDefaultProcedure) {
    SetWindowLongW(edit, GWL_USERDATA, 0);
    testui::key('A');
    EXPECT_EQ(spy->count(parent, WM_KEYDOWN), 0);
    EXPECT_EQ(text(), L"");
    // The pointer is put back so that the zero expected below is the work of tearDown() and not
    // left over from this test.
    SetWindowLongW(edit, GWL_USERDATA, (LONG_PTR)field);
    EditField::tearDown(field);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(GetWindowLongW(edit, GWL_USERDATA), 0);
    testui::typeText(L"가");
    EXPECT_EQ(text(), L"가") << "the plain EDIT again";
    testui::key(VK_BACK);
    EXPECT_EQ(spy->count(parent, WM_KEYDOWN), 0);
}

// The owner destroys both the object and the window while the field is still delivering the key to
// it. Once the owner returns, the field's code must touch neither.
TEST_F(EditFieldTest, AnOwnerThatClosesOnTheKeyLeavesNothingDangling) {
    spy->setHandler(parent, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN && w == VK_RETURN) {
            EditField::tearDown(field);
            DestroyWindow(edit);
        }
        return std::nullopt;
    });
    testui::key(VK_RETURN);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(field, nullptr);
}

} // namespace
