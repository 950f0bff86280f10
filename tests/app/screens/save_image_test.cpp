// The save-picture dialog: names, folders, the folder tree and the save.
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "screen_support.h"
#include "screens/capture/PictureNames.h"
#include "screens/capture/SaveImageDialog.h"
#include "toolkit/ShellFunctions.h"

namespace {

using screentest::ScreenTest;

// Checks how a picture gets its name and folder, first through the plain name functions and then
// through the real dialog. proposedPictureName() makes a harmless default from an address, while
// pictureStem() accepts or refuses what the user typed. The dialog tests send the right soft key,
// which saves in the form but confirms the folder in folder mode. A successful save closes the
// dialog, so each further save needs a new open(); a refused one leaves it for the test to
// destroy. The chosen folder is static in FolderBrowser and outlives a dialog, so the tree test
// resets it.
TEST(PictureNames, AddressesLoseWhatWouldLeaveTheFolder) {
    // Unusable characters are dropped rather than refused: "..\..\Windows\MsgBox.exe" loses its
    // separators and leading dots and becomes "WindowsMsgBox.exe". When nothing usable is left, as
    // with "  ..  ", the default name stands in.
    struct Case {
        const wchar_t* address;
        const wchar_t* name;
    } cases[] = {
        {L"서울특별시 중구 태평로1가", L"서울특별시 중구 태평로1가"},
        {L"..\\..\\Windows\\MsgBox.exe", L"WindowsMsgBox.exe"},
        {L"a/b:c*?\"<>|d", L"abcd"},
        {L"  ..  ", L"nonamed.jpg"},
        {L"", L"nonamed.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proposedPictureName(c.address), c.name);
    }
    // An overlong address is cut, not refused: 300 characters come back as exactly
    // kPictureStemMax.
    EXPECT_EQ(proposedPictureName(std::wstring(300, L'가')).size(), kPictureStemMax);
}

// A typed name is refused as a whole when it holds a separator or colon, unlike a proposed one,
// which is cleaned. The extension is matched without regard to case and removed, so "map.JPG"
// gives "map", while ".jpg" leaves an empty stem and fails.
TEST(PictureNames, TypedNamesGetOneJpgAndUnsafeOnesAreRefused) {
    struct Case {
        const wchar_t* typed;
        bool ok;
        const wchar_t* stem;
    } cases[] = {
        {L"nonamed.jpg", true, L"nonamed"},
        {L"지도 ", true, L"지도"},
        {L"map.JPG", true, L"map"},
        {L"..\\evil", false, L""},
        {L"a/b", false, L""},
        {L"..", false, L""},
        {L"", false, L""},
        {L".jpg", false, L""},
        {L"c:x", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring stem;
        EXPECT_EQ(pictureStem(c.typed, stem), c.ok) << platform::toUtf8(c.typed);
        // The stem is compared only for accepted names; what a refusal leaves in it is not part of
        // the contract.
        if (c.ok) {
            EXPECT_EQ(stem, c.stem);
        }
    }
}

class SaveImage : public ScreenTest {
protected:
    SaveImageDialog* open() {
        SaveImageDialog* dialog = SaveImageDialog::open(_frame, nullptr);
        testui::pump();
        return dialog;
    }
    static std::wstring fieldText(SaveImageDialog* dialog) {
        wchar_t text[300] = {};
        GetWindowTextW(dialog->nameField(), text, 300);
        return text;
    }
    // True for folders as well as files, since only the attributes are asked for.
    static bool exists(const std::wstring& path) {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

TEST_F(SaveImage, SavingTwiceUnderOneNameKeepsBothPictures) {
    SaveImageDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The final backslash matters: the paths below are made by appending the file name directly.
    const std::wstring folder = L"\\My Documents\\My Pictures\\Kivo Maps\\";
    EXPECT_EQ(dialog->saveFolder(), folder);
    EXPECT_EQ(fieldText(dialog), L"nonamed.jpg"); // no address: the service is not there
    // The handle is copied first, so the check after the save does not go through a dialog that
    // has closed.
    HWND window = dialog->m_hWnd;
    SendMessageW(window, WM_COMMAND, kSoftKeyRight, 0);
    testui::pump();
    EXPECT_FALSE(IsWindow(window)); // saved: the dialog is gone
    EXPECT_TRUE(exists(folder + L"nonamed.jpg"));
    // The field already ends in ".jpg"; the extension is taken off before one is added, so it must
    // not be doubled.
    EXPECT_FALSE(exists(folder + L"nonamed.jpg.jpg"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(folder), std::wstring::npos);
    EXPECT_EQ(Settings::instance()->imageSavePath(), folder);

    dialog = open();
    SetWindowTextW(dialog->nameField(), L"서울");
    SendMessageW(dialog->m_hWnd, WM_COMMAND, kSoftKeyRight, 0);
    // The same name again, in a new dialog: the existing file is kept and the second picture gets
    // "(2)" before its extension.
    dialog = open();
    SetWindowTextW(dialog->nameField(), L"서울");
    SendMessageW(dialog->m_hWnd, WM_COMMAND, kSoftKeyRight, 0);
    testui::pump();
    EXPECT_TRUE(exists(folder + L"서울.jpg"));
    EXPECT_TRUE(exists(folder + L"서울(2).jpg"));
}

TEST_F(SaveImage, ANameThatLeavesTheFolderIsRefusedAndTheDialogStays) {
    SaveImageDialog* dialog = open();
    for (const wchar_t* name : {L"..\\..\\..\\Windows\\evil", L"../evil", L""}) {
        // Emptied each round, so that the count of one below belongs to this name alone.
        boxes.clear();
        SetWindowTextW(dialog->nameField(), name);
        SendMessageW(dialog->m_hWnd, WM_COMMAND, kSoftKeyRight, 0);
        testui::pump();
        // An assertion, not an expectation, because the next round and the final destroy use this
        // window again.
        ASSERT_TRUE(IsWindow(dialog->m_hWnd));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"저장하지 못하였습니다.");
    }
    // Three steps up from "\My Documents\My Pictures\Kivo Maps\" reach the root, so this is where
    // the first name would have landed.
    EXPECT_FALSE(exists(L"\\Windows\\evil.jpg"));
    EXPECT_FALSE(exists(L"\\My Documents\\evil.jpg"));
    DestroyWindow(dialog->m_hWnd);
    testui::pump();
}

TEST_F(SaveImage, TheFolderTreeOpensReadsAndForgetsFolders) {
    CreateDirectoryW(L"\\Photos", nullptr);
    CreateDirectoryW(L"\\Photos\\Trip", nullptr);
    CreateDirectoryW(L"\\Empty", nullptr);
    CreateDirectoryW(L"\\Storage Card", nullptr);
    FolderBrowser::resetChosenFolder();
    SaveImageDialog* dialog = open();
    const std::wstring before = dialog->saveFolder();
    // Confirmed without a tap: the folder stays, it does not become the root.
    SendMessageW(dialog->m_hWnd, WM_COMMAND, kCmdChangeFolder, 0);
    testui::pump();
    ASSERT_TRUE(dialog->inFolderMode());
    ASSERT_NE(dialog->folderBrowser()->tree(), nullptr);
    SendMessageW(dialog->m_hWnd, WM_COMMAND, kSoftKeyRight, 0);
    EXPECT_EQ(dialog->saveFolder(), before);
    EXPECT_FALSE(dialog->inFolderMode());

    SendMessageW(dialog->m_hWnd, WM_COMMAND, kCmdChangeFolder, 0);
    testui::pump();
    // Fetched again after re-entering folder mode, rather than relying on the tree of the earlier
    // visit.
    HWND tree = dialog->folderBrowser()->tree();
    auto root = [&] { return (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); };
    // Collects the full paths of the direct children in the order the tree shows them, so the
    // checks below cover sorting as well as content.
    auto children = [&](HTREEITEM item) {
        std::vector<std::wstring> names;
        for (HTREEITEM c = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item); c;
             c = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)c)) {
            names.push_back(folderPathOf(tree, c));
        }
        return names;
    };
    // Looks at direct children only and gives null when the path is not there, so a nested folder
    // is found by going through its parent.
    auto find = [&](HTREEITEM parent, const std::wstring& path) -> HTREEITEM {
        for (HTREEITEM c = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)parent); c;
             c = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)c)) {
            if (folderPathOf(tree, c) == path) {
                return c;
            }
        }
        return nullptr;
    };
    auto item = [&](HTREEITEM h) {
        TVITEMW info{};
        info.mask = TVIF_HANDLE | TVIF_STATE | TVIF_CHILDREN | TVIF_IMAGE;
        info.hItem = h;
        info.stateMask = 0xFFFF;
        SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&info);
        return info;
    };
    // A tap on the root's label opens it (rows are 28 high, the label right of the 32-pixel icon).
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(44, 14));
    SendMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(44, 14));
    std::vector<std::wstring> top = children(root());
    EXPECT_NE(std::find(top.begin(), top.end(), L"\\Photos"), top.end());
    EXPECT_TRUE(std::is_sorted(top.begin(), top.end()));
    EXPECT_EQ(FolderBrowser::chosenFolder(), L"");
    EXPECT_EQ(item(find(root(), L"\\Storage Card")).iImage, kFolderImageCard);

    HTREEITEM photos = find(root(), L"\\Photos");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)photos);
    EXPECT_EQ(children(photos), std::vector<std::wstring>{L"\\Photos\\Trip"});
    HTREEITEM trip = find(photos, L"\\Photos\\Trip");
    // Trip has no subfolders either, but its button stays until an expansion reads the folder;
    // Empty below has been read and loses it.
    EXPECT_EQ(item(trip).cChildren, 1); // not read yet: it can still be opened
    HTREEITEM empty = find(root(), L"\\Empty");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)empty);
    EXPECT_EQ(item(empty).cChildren, 0);

    // Closing forgets the children; opening reads the folder anew.
    SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, (LPARAM)photos);
    EXPECT_TRUE(children(photos).empty());
    // Made while Photos is closed, so it can appear only if opening reads the disk again; it sorts
    // before Trip.
    CreateDirectoryW(L"\\Photos\\Later", nullptr);
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)photos);
    EXPECT_EQ(children(photos), (std::vector<std::wstring>{L"\\Photos\\Later", L"\\Photos\\Trip"}));

    // A tapped folder, confirmed, is taken with a final "\".
    FolderBrowser::resetChosenFolder();
    // Closing Photos deleted its child items, so the earlier trip handle is stale and the item
    // must be looked up again. The photos handle itself survived.
    HTREEITEM tripNow = find(photos, L"\\Photos\\Trip");
    ASSERT_NE(tripNow, nullptr);
    // The tapped row: root 0, its children 1.., Photos' children under it.
    int row = 0;
    // Counts visible rows down to Photos. This works because no sibling above it shows children:
    // Empty was expanded but has none. If Photos is the third child, row becomes 3, then 5 for
    // Trip.
    for (HTREEITEM c = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)root()); c;
         c = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)c)) {
        ++row;
        if (c == photos) {
            row += 2; // Later, then Trip
            break;
        }
    }
    // Trip sits two levels deep: x = 4 + 2 * 24 + 40 = 92 lands past the indents and the icon. For
    // row 5, y = 5 * 28 + 14 = 154, the row's middle. The press alone makes the choice.
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4 + 2 * 24 + 40, row * 28 + 14));
    EXPECT_EQ(FolderBrowser::chosenFolder(), L"\\Photos\\Trip");
    SendMessageW(dialog->m_hWnd, WM_COMMAND, kSoftKeyRight, 0);
    EXPECT_EQ(dialog->saveFolder(), L"\\Photos\\Trip\\");
    DestroyWindow(dialog->m_hWnd);
    testui::pump();
}

TEST_F(SaveImage, TheExplorerIsShownOnTheSaveFolder) {
    std::vector<std::pair<std::wstring, std::wstring>> launched;
    platform::setLaunchHook([&](const std::wstring& file, const std::wstring& parameters) {
        launched.emplace_back(file, parameters);
        return true;
    });
    SaveImageDialog* dialog = open();
    SendMessageW(dialog->m_hWnd, WM_COMMAND, kCmdOpenFolder, 0);
    // The hook holds a reference to the local vector, so it must be removed before the test ends.
    platform::setLaunchHook(nullptr);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].first, L"fexplore.exe");
    // Quoted because the path contains spaces, and passed without the save folder's final
    // backslash.
    EXPECT_EQ(launched[0].second, L"\"\\My Documents\\My Pictures\\Kivo Maps\"");
    DestroyWindow(dialog->m_hWnd);
    testui::pump();
}

} // namespace

namespace {

// Pictures for a person to look at; the title band and the form below it are checked here.
// The name field is the screens' shared edit field: a tap raises the input panel, and a shorter name
// leaves nothing of the longer one on the screen.
TEST_F(SaveImage, TheNameFieldRaisesTheInputPanelAndRedrawsWhole) {
    SaveImageDialog* dialog = open();
    HWND field = dialog->nameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(GetWindowLongW(field, GWL_STYLE) & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              (LONG)(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    // The panel is put down first, so that finding it up afterwards can only come from the tap.
    SipShowIM(SIPF_OFF);
    SendMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageW(field, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    SIPINFO info{};
    info.cbSize = sizeof info;
    SipGetInfo(&info);
    EXPECT_TRUE(info.fdwFlags & SIPF_ON);

    SetWindowTextW(field, L"서울특별시 중구 태평로1가 덕수궁");
    // The long name must really be painted before it is replaced, or there would be no old ink to
    // leave behind.
    testui::pump();
    SetWindowTextW(field, L"서울");
    // Puts the caret at the start, away from the right half that is examined for ink.
    SendMessageW(field, EM_SETSEL, 0, 0);
    testui::pump();
    const platform::ScreenImage shot = testui::capture(field);
    int inked = 0;
    for (int y = 0; y < shot.height; ++y) {
        // The short name fits in the left half, so any pixel that is not white in the right half
        // is left from the longer one.
        for (int x = shot.width / 2; x < shot.width; ++x) {
            inked += shot.at(x, y) != 0xFFFFFFu ? 1 : 0;
        }
    }
    // The streamed message is evaluated only on failure, so the picture is written just when there
    // is something to look at.
    EXPECT_EQ(inked, 0) << testui::saveScreen("save_image_short_name.png");
    DestroyWindow(dialog->m_hWnd);
    testui::pump();
}

TEST_F(SaveImage, TheFormAndTheFolderTreeAsShown) {
    CreateDirectoryW(L"\\Photos", nullptr);
    SaveImageDialog* dialog = open();
    testui::advance(100);
    std::printf("screenshot: %s\n", testui::saveScreen("save_image.png").c_str());
    // Pixels are 0xRRGGBB: the low byte is blue and bits 16 to 23 are red, so this asks for more
    // blue than red without fixing the exact shade.
    EXPECT_GT(testui::pixel(10, 60) & 0xFF, (testui::pixel(10, 60) >> 16) & 0xFF); // the band is blue
    EXPECT_EQ(testui::pixel(5, 300), 0xF8F9FAu);                                   // the form's paper
    SendMessageW(dialog->m_hWnd, WM_COMMAND, kCmdChangeFolder, 0);
    HWND tree = dialog->folderBrowser()->tree();
    // Opens the root, so that the second picture shows folders rather than a single closed row.
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(44, 14));
    testui::advance(100);
    std::printf("screenshot: %s\n", testui::saveScreen("save_image_tree.png").c_str());
    DestroyWindow(dialog->m_hWnd);
    testui::pump();
}

} // namespace
