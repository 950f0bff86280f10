/*
 * Builds and edits the item tree behind a popup menu. The public append methods funnel into
 * appendCopy, for a ready record, or appendNew, for single values, and both hand the new node to
 * append. Lookups and state changes go through child or findItem and reach direct children only,
 * so a submenu is addressed through its own node. A parent owns its children through raw pointers
 * and deletes them with itself.
 */
#include "toolkit/menu/MenuModel.h"

#include <algorithm>
#include <new>

MenuModel* MenuItemIterator::itemAt(int index) const {
    // count() is signed, so with an empty list the upper bound is -1 and every index fails.
    if (!m_items || index < 0 || index > count() - 1) {
        return nullptr;
    }
    return (*m_items)[static_cast<size_t>(index)];
}

// Null marks the end, so callers can loop until they get it. The iterator reads the model's own
// vector, so the model must outlive it.
MenuModel* MenuItemIterator::next() {
    if (!hasNext()) {
        return nullptr;
    }
    return (*m_items)[static_cast<size_t>(m_position++)];
}

MenuModel* MenuModel::create(const wchar_t* name) {
    auto* root = new (std::nothrow) MenuModel;
    if (root) {
        root->m_record.text = name ? name : L"";
    }
    return root;
}

MenuModel::~MenuModel() {
    m_record.text.clear();
    if (m_children) {
        for (MenuModel* item : *m_children) {
            // Each child deletes its own children in turn, so deleting the root frees the whole
            // tree.
            delete item;
        }
        m_children.reset();
    }
}

void MenuModel::append(MenuModel* child) {
    // The list is created with the first child; a leaf keeps a null m_children.
    if (!m_children) {
        m_children = std::make_unique<std::vector<MenuModel*>>();
    }
    m_children->push_back(child);
}

bool MenuModel::addItem(MenuModel* item) {
    // A node that is its own child would be deleted again from within its own destructor.
    if (!item || item == this) {
        return false;
    }
    // A second entry for the same object would be deleted twice. After false the caller still owns
    // the item.
    if (m_children && std::find(m_children->begin(), m_children->end(), item) != m_children->end()) {
        return false;
    }
    append(item);
    return true;
}

bool MenuModel::appendCopy(const MenuItemRecord* record, uint32_t bit) {
    if (!record) {
        return false;
    }
    auto* item = new (std::nothrow) MenuModel;
    if (!item) {
        return false;
    }
    item->m_record = *record;
    item->m_record.flags |= bit;
    // A height of 0 means unset and becomes 50; any other height is kept.
    if (item->m_record.height == 0) {
        item->m_record.height = kMenuDefaultRowHeight;
    }
    append(item);
    return true;
}

bool MenuModel::appendNew(uint32_t flags, uint32_t commandId, const wchar_t* text) {
    auto* item = new (std::nothrow) MenuModel;
    if (!item) {
        return true; // nothing appended; the callers' contract has no failure result
    }
    item->m_record.flags = flags;
    item->m_record.commandId = commandId;
    item->m_record.text = text ? text : L"";
    item->m_record.height = kMenuDefaultRowHeight;
    append(item);
    return true;
}

bool MenuModel::appendRecord(const MenuItemRecord* record) {
    return appendCopy(record, 0);
}

bool MenuModel::appendItem(uint32_t commandId, const wchar_t* text) {
    return appendNew(0, commandId, text);
}

bool MenuModel::appendHeaderRecord(const MenuItemRecord* record) {
    return appendCopy(record, kMenuNonSelectable);
}

bool MenuModel::appendHeader(const wchar_t* text) {
    return appendNew(kMenuNonSelectable, 0, text);
}

bool MenuModel::appendSeparator() {
    appendNew(kMenuSeparator, 0, L"");
    // appendNew gave the row a height of 50, which shrinks to 2 here. The kind is tested because a
    // failed allocation leaves some other item last, and that one must keep its height.
    if (hasItems() && m_children->back()->isSeparator()) {
        m_children->back()->m_record.height = kMenuSeparatorHeight;
    }
    return true;
}

bool MenuModel::appendRadioRecord(const MenuItemRecord* record) {
    return appendCopy(record, kMenuRadio);
}

bool MenuModel::appendRadioItem(uint32_t commandId, const wchar_t* text) {
    return appendNew(kMenuRadio, commandId, text);
}

bool MenuModel::appendCheckRecord(const MenuItemRecord* record) {
    return appendCopy(record, kMenuCheckItem);
}

bool MenuModel::appendCheckItem(uint32_t commandId, const wchar_t* text) {
    return appendNew(kMenuCheckItem, commandId, text);
}

// key is an index, or a command id when byId is set. An index past the end gives null.
MenuModel* MenuModel::child(uint32_t key, bool byId) const {
    if (!m_children) {
        return nullptr;
    }
    if (byId) {
        return findItem(key);
    }
    return key < m_children->size() ? (*m_children)[key] : nullptr;
}

bool MenuModel::setDisabled(uint32_t key, uint32_t value, bool byId) {
    MenuModel* item = child(key, byId);
    if (!item) {
        return false;
    }
    // value is merged unmasked, so any further bit in it would be set as well.
    item->m_record.flags = (item->m_record.flags & ~kMenuDisabled) | value;
    return true;
}

uint32_t MenuModel::checkRadioItem(uint32_t firstId, uint32_t lastId, uint32_t selectedId) {
    uint32_t previous = 0;
    // The 64-bit counter lets the loop end when lastId is 0xFFFFFFFF; a 32-bit one would wrap to
    // 0. With radio items 10 to 12 and 11 checked, selecting 12 clears 11, checks 12 and returns
    // 11.
    for (uint64_t id = firstId; id <= lastId; ++id) {
        MenuModel* item = findItem(static_cast<uint32_t>(id));
        if (!item) {
            return 0;
        }
        if (!item->isRadioItem()) {
            continue;
        }
        // Read before the bit is cleared below, or the earlier choice would be lost.
        if (item->isChecked()) {
            previous = item->commandId();
        }
        item->m_record.flags &= ~kMenuChecked;
        if (id == selectedId) {
            item->m_record.flags |= kMenuChecked;
        }
    }
    return previous;
}

bool MenuModel::setChecked(uint32_t commandId, uint32_t value) {
    MenuModel* item = findItem(commandId);
    if (!item) {
        return false;
    }
    if (item->isCheckItem()) {
        item->m_record.flags = (item->m_record.flags & ~kMenuChecked) | value;
    }
    // True means the item was found, even if it is no check item and stayed as it was.
    return true;
}

bool MenuModel::getItemRecord(uint32_t key, MenuItemRecord* out, bool byId) {
    MenuModel* item = child(key, byId);
    if (!item || !out) {
        return false;
    }
    *out = item->m_record;
    return true;
}

bool MenuModel::setItemRecord(uint32_t key, const MenuItemRecord* record, bool byId) {
    MenuModel* item = child(key, byId);
    if (!item || !record) {
        return false;
    }
    // Replaces everything, including flags, command id and rect; a height of 0 is not filled in
    // here as it is in appendCopy.
    item->m_record = *record;
    return true;
}

MenuModel* MenuModel::itemAt(int index) const {
    if (!m_children || index < 0 || index > itemCount() - 1) {
        return nullptr;
    }
    return (*m_children)[static_cast<size_t>(index)];
}

MenuModel* MenuModel::findItem(uint32_t commandId) const {
    if (!m_children) {
        return nullptr;
    }
    // The first match in append order wins. Separators and text headers are appended with id 0, so
    // a search for 0 can find one of them.
    for (MenuModel* item : *m_children) {
        if (item->commandId() == commandId) {
            return item;
        }
    }
    return nullptr;
}

RECT* MenuModel::itemRect(RECT* out) const {
    if (out) {
        *out = m_record.rect;
    }
    return out;
}

uint32_t MenuModel::commandIdAt(int index) const {
    MenuModel* item = itemAt(index);
    // 0 can mean a bad index or an item whose id is 0.
    return item ? item->commandId() : 0;
}

MenuItemIterator* MenuModel::createIterator() const {
    if (!hasItems()) {
        return nullptr;
    }
    return new (std::nothrow) MenuItemIterator(m_children.get());
}
