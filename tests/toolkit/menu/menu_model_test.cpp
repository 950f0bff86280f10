/*
 * Checks the menu tree without a window: a root made by MenuModel::create receives rows, which are
 * then read back, found, checked, disabled and walked. Rows are reached in two ways, by position
 * or by command id, and several calls take a flag that chooses between them. Rows are themselves
 * MenuModel objects owned by their parent, so the tests free only the root and any iterator they
 * ask for. Failed lookups answer with false, null or 0, which the tests probe just outside the
 * valid positions and ids.
 */
#include <gtest/gtest.h>

#include <memory>

#include "toolkit/menu/MenuModel.h"

namespace {

// Takes ownership of the raw pointer from create(), so the whole tree is freed when the test ends.
std::unique_ptr<MenuModel> root() {
    return std::unique_ptr<MenuModel>(MenuModel::create(L"메인"));
}

TEST(MenuModelTest, FreshRootHasNoRowsAndNoIterator) {
    auto menu = root();
    EXPECT_EQ(menu->record().text, L"메인");
    EXPECT_FALSE(menu->hasItems());
    EXPECT_EQ(menu->itemCount(), 0);
    // An empty menu gives no iterator at all rather than one that is already at its end, so
    // callers have to test the pointer.
    EXPECT_EQ(menu->createIterator(), nullptr);
    EXPECT_EQ(menu->itemAt(0), nullptr);
    EXPECT_EQ(menu->commandIdAt(0), 0u);
    MenuItemRecord out;
    EXPECT_FALSE(menu->getItemRecord(0, &out, false));
    EXPECT_FALSE(menu->setDisabled(0, kMenuDisabled, false));
    EXPECT_FALSE(menu->setChecked(1, kMenuChecked));
}

TEST(MenuModelTest, AppendedRecordsAreIndependentCopiesWithTheVariantBit) {
    auto menu = root();
    // One record is reused and edited between the appends; a row that only referred to it would
    // show the later values.
    MenuItemRecord record;
    record.commandId = 1;
    record.text = L"one";
    EXPECT_TRUE(menu->appendRecord(&record));
    record.commandId = 2;
    record.text = L"two";
    record.height = 11;
    // The height of 11 and the text "two" stay in the record, so the radio and check rows appended
    // after this receive them as well.
    EXPECT_TRUE(menu->appendHeaderRecord(&record));
    record.commandId = 3;
    EXPECT_TRUE(menu->appendRadioRecord(&record));
    record.commandId = 4;
    EXPECT_TRUE(menu->appendCheckRecord(&record));
    record.text = L"changed later";
    EXPECT_FALSE(menu->appendRecord(nullptr));

    ASSERT_EQ(menu->itemCount(), 4);
    EXPECT_EQ(menu->itemAt(0)->height(), kMenuDefaultRowHeight); // 0 asks for the default
    EXPECT_EQ(menu->itemAt(0)->record().text, L"one");
    EXPECT_EQ(menu->itemAt(1)->height(), 11);
    EXPECT_EQ(menu->itemAt(1)->record().text, L"two");
    EXPECT_TRUE(menu->itemAt(1)->isNonSelectable());
    EXPECT_TRUE(menu->itemAt(2)->isRadioItem());
    EXPECT_TRUE(menu->itemAt(3)->isCheckItem());
    EXPECT_EQ(menu->itemAt(3)->record().text, L"two");
    // The header, radio and check bits are set in the row's copy. Otherwise the bits would pile up
    // over the appends, and the last row would carry all three kinds.
    EXPECT_EQ(record.flags, 0u); // the caller's record keeps its flags
    // Positions -1 and 4 lie just outside the valid 0 to 3 and give 0, the same id that headers
    // and separators carry, so 0 does not identify a row.
    EXPECT_EQ(menu->commandIdAt(-1), 0u);
    EXPECT_EQ(menu->commandIdAt(3), 4u);
    EXPECT_EQ(menu->commandIdAt(4), 0u);
}

TEST(MenuModelTest, ItemsHeadersAndSeparatorsByIdAndText) {
    auto menu = root();
    menu->appendItem(7, nullptr);
    menu->appendHeader(L"head");
    menu->appendSeparator();
    menu->appendRadioItem(8, L"r");
    menu->appendCheckItem(9, L"c");
    ASSERT_EQ(menu->itemCount(), 5);
    EXPECT_EQ(menu->itemAt(0)->record().text, L"");
    EXPECT_EQ(menu->itemAt(0)->record().flags, 0u);
    EXPECT_EQ(menu->itemAt(1)->commandId(), 0u);
    MenuModel* separator = menu->itemAt(2);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(separator->height(), kMenuSeparatorHeight);
    EXPECT_EQ(separator->commandId(), 0u);
    EXPECT_TRUE(separator->record().text.empty());
    // The search returns the child itself, not a copy, so changes made through the result reach
    // the menu.
    EXPECT_EQ(menu->findItem(8), menu->itemAt(3));
    EXPECT_EQ(menu->itemAt(4)->height(), kMenuDefaultRowHeight);
}

TEST(MenuModelTest, AddItemRefusesAChildTwice) {
    auto menu = root();
    auto* item = MenuModel::create(L"sub");
    EXPECT_TRUE(menu->addItem(item));
    // A child listed twice would be freed twice with its parent. After the refusal the pointer is
    // still owned by the root and stays usable.
    EXPECT_FALSE(menu->addItem(item));
    EXPECT_EQ(menu->itemCount(), 1);
    item->appendItem(5, L"deep"); // a whole subtree goes with the root
}

TEST(MenuModelTest, CheckRadioItemMovesTheCheckInItsRange) {
    struct Case {
        // The ids passed in, the expected return value (the first id, or 0 when an id of the range
        // is missing) and the checks afterwards. In the fourth case the walk starts at 32803, so
        // 32802 keeps its earlier check, and 32803 stays checked even though the call returns 0.
        uint32_t first, last, selected;
        uint32_t result;
        bool checked[4]; // 32802..32805
    };
    const Case cases[] = {
        {32802, 32804, 32803, 32802, {false, true, false, false}},
        {32802, 32804, 32802, 32802, {true, false, false, false}},
        {32802, 32804, 1, 32802, {false, false, false, false}},     // nothing of the range selected
        {32803, 32806, 32803, 0, {true, true, false, false}},       // 32806 missing: stops after 32805
        {32802, 32805, 32805, 32802, {false, false, false, false}}, // 32805 is not a radio row
    };
    for (const Case& c : cases) {
        auto menu = root();
        for (uint32_t id = 32802; id <= 32804; ++id) {
            menu->appendRadioItem(id, L"r");
        }
        menu->appendItem(32805, L"plain");
        // Sets the check directly on the first row, so that a call has something to clear; the
        // third case shows it cleared with no new row selected.
        menu->itemAt(0)->record().flags |= kMenuChecked;
        EXPECT_EQ(menu->checkRadioItem(c.first, c.last, c.selected), c.result)
            << c.first << " " << c.selected;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(menu->itemAt(i)->isChecked(), c.checked[i])
                << c.first << " " << c.selected << " row " << i;
        }
    }
}

TEST(MenuModelTest, SetCheckedAndDisabledAndRecordsByKey) {
    auto menu = root();
    menu->appendCheckItem(1, L"c");
    menu->appendItem(2, L"p");
    EXPECT_TRUE(menu->setChecked(1, kMenuChecked));
    EXPECT_TRUE(menu->itemAt(0)->isChecked());
    // True means the id was found, not that the check was set: row 2 is a plain item and stays
    // unchecked.
    EXPECT_TRUE(menu->setChecked(2, kMenuChecked)); // another kind is left alone
    EXPECT_FALSE(menu->itemAt(1)->isChecked());
    EXPECT_FALSE(menu->setChecked(3, kMenuChecked));

    EXPECT_TRUE(menu->setDisabled(2, kMenuDisabled, true));
    EXPECT_TRUE(menu->itemAt(1)->isDisabled());
    // The last argument chooses the key. With true, 2 is a command id; with false, 1 is a
    // position, and both name the second row here.
    EXPECT_TRUE(menu->setDisabled(1, 0, false));
    EXPECT_FALSE(menu->itemAt(1)->isDisabled());
    // As a position 2 is past the end, although it is a valid command id.
    EXPECT_FALSE(menu->setDisabled(2, 0, false));

    MenuItemRecord record;
    ASSERT_TRUE(menu->getItemRecord(2, &record, true));
    EXPECT_EQ(record.text, L"p");
    record.text = L"new";
    // Written by position to the first row, with a record that was read by id from the second.
    EXPECT_TRUE(menu->setItemRecord(0, &record, false));
    EXPECT_EQ(menu->itemAt(0)->record().text, L"new");
    EXPECT_FALSE(menu->getItemRecord(9, &record, true));
}

TEST(MenuModelTest, IteratorWalksTheRowsInOrder) {
    auto menu = root();
    menu->appendItem(1, L"a");
    menu->appendItem(2, L"b");
    // The caller owns the iterator. Declared after the menu, it is destroyed before the rows it
    // walks.
    std::unique_ptr<MenuItemIterator> it(menu->createIterator());
    ASSERT_TRUE(it);
    EXPECT_EQ(it->count(), 2);
    // Access by position does not move the iterator: the next() that follows still starts at the
    // first row.
    EXPECT_EQ(it->itemAt(2), nullptr);
    EXPECT_EQ(it->next()->commandId(), 1u);
    EXPECT_EQ(it->next()->commandId(), 2u);
    EXPECT_FALSE(it->hasNext());
    // Going past the end gives null and may be repeated; reset() is what starts the walk again.
    EXPECT_EQ(it->next(), nullptr);
    it->reset();
    EXPECT_EQ(it->next()->commandId(), 1u);
}

} // namespace
