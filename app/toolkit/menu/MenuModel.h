// The description of a popup menu: a tree of items, each one a node that carries what its row looks like
// and which command it sends, with its own children in append order. The popup window reads and writes
// the state bits while the user presses a row; the model knows nothing of windows or drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win.h"

// Kind and state bits of an item.
enum MenuItemFlag : uint32_t {
    kMenuGrayed = 0x1,
    kMenuDisabled = 0x2,
    kMenuChecked = 0x8,
    kMenuHighlighted = 0x80,
    kMenuRadio = 0x200,
    kMenuSeparator = 0x800,
    kMenuCheckItem = 0x2000,
    kMenuNonSelectable = 0x20000,
    kMenuUndrawn = 0x200000,
};

constexpr int32_t kMenuDefaultRowHeight = 50;
constexpr int32_t kMenuSeparatorHeight = 2;

struct MenuItemRecord {
    uint32_t flags = 0;
    uint32_t commandId = 0;
    int32_t height = 0;
    uint32_t checkedMarkImage = 0;
    uint32_t uncheckedMarkImage = 0;
    uint32_t normalBitmap = 0;
    uint32_t pressedBitmap = 0;
    uint32_t icon = 0;
    std::wstring text;
    uint32_t radioFirstId = 0;
    uint32_t radioLastId = 0;
    RECT rect{}; // written by the popup at each paint
};

class MenuModel;

class MenuItemIterator {
public:
    explicit MenuItemIterator(const std::vector<MenuModel*>* items) : m_items(items) {}
    virtual ~MenuItemIterator() = default;

    virtual int count() const { return m_items ? static_cast<int>(m_items->size()) : 0; }
    virtual MenuModel* itemAt(int index) const;
    virtual MenuModel* next();
    virtual bool hasNext() const { return m_position < count(); }
    virtual void reset() { m_position = 0; }

private:
    const std::vector<MenuModel*>* m_items; // not owned
    int m_position = 0;
};

class MenuModel {
public:
    // A root node named name, without a child list yet.
    static MenuModel* create(const wchar_t* name);
    MenuModel() = default;
    virtual ~MenuModel();
    MenuModel(const MenuModel&) = delete;
    MenuModel& operator=(const MenuModel&) = delete;

    // Takes ownership; false (nothing changed) when the object is already a child.
    virtual bool addItem(MenuModel* item);
    // Copies of the record with the variant's bit added; false for a null record.
    virtual bool appendRecord(const MenuItemRecord* record);
    virtual bool appendItem(uint32_t commandId, const wchar_t* text);
    virtual bool appendHeaderRecord(const MenuItemRecord* record);
    virtual bool appendHeader(const wchar_t* text);
    virtual bool appendSeparator();
    virtual bool appendRadioRecord(const MenuItemRecord* record);
    virtual bool appendRadioItem(uint32_t commandId, const wchar_t* text);
    virtual bool appendCheckRecord(const MenuItemRecord* record);
    virtual bool appendCheckItem(uint32_t commandId, const wchar_t* text);

    virtual bool isDisabled() const { return has(kMenuDisabled); }
    virtual bool isChecked() const { return has(kMenuChecked); }
    virtual bool isHighlighted() const { return has(kMenuHighlighted); }
    virtual bool isGrayed() const { return has(kMenuGrayed); }
    virtual bool isCheckItem() const { return has(kMenuCheckItem); }
    virtual bool isRadioItem() const { return has(kMenuRadio); }
    virtual bool isSeparator() const { return has(kMenuSeparator); }
    virtual bool isNonSelectable() const { return has(kMenuNonSelectable); }
    virtual bool isUndrawn() const { return has(kMenuUndrawn); }
    virtual int height() const { return m_record.height; }

    // value is 0 or kMenuDisabled; the child is found by index, or by command id when byId.
    virtual bool setDisabled(uint32_t key, uint32_t value, bool byId);
    // Checks selectedId among the radio children firstId..lastId; the id that was checked before, or 0
    // (also when an id of the range has no child: the walk stops there).
    virtual uint32_t checkRadioItem(uint32_t firstId, uint32_t lastId, uint32_t selectedId);
    // value is 0 or kMenuChecked; only check items change.
    virtual bool setChecked(uint32_t commandId, uint32_t value);
    virtual MenuItemRecord& record() { return m_record; }
    virtual bool getItemRecord(uint32_t key, MenuItemRecord* out, bool byId);
    virtual bool setItemRecord(uint32_t key, const MenuItemRecord* record, bool byId);
    virtual MenuModel* itemAt(int index) const;
    virtual MenuModel* findItem(uint32_t commandId) const;
    virtual RECT* itemRect(RECT* out) const;
    virtual int itemCount() const { return m_children ? static_cast<int>(m_children->size()) : 0; }
    virtual uint32_t commandIdAt(int index) const;
    virtual bool hasItems() const { return m_children && !m_children->empty(); }
    // A new iterator over the children (the caller deletes it), or null without children.
    virtual MenuItemIterator* createIterator() const;

    const MenuItemRecord& record() const { return m_record; }
    uint32_t commandId() const { return m_record.commandId; }

private:
    bool has(uint32_t bit) const { return (m_record.flags & bit) != 0; }
    bool appendCopy(const MenuItemRecord* record, uint32_t bit);
    bool appendNew(uint32_t flags, uint32_t commandId, const wchar_t* text);
    void append(MenuModel* child);
    MenuModel* child(uint32_t key, bool byId) const;

    std::unique_ptr<std::vector<MenuModel*>> m_children; // the children are owned too
    MenuItemRecord m_record;
};
