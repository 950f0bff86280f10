// The tree view: items kept by serial number (a handle is never reused), rows laid out from the open
// items, the parent told of openings, closings and selection and asked for colours while painting.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"

namespace platform::controls {

namespace {

constexpr int kStateSlot = 0;
constexpr int kIndent = 24;
constexpr int kMinRowHeight = 28;
constexpr int kIconGap = 4;

// A node of the tree. Relatives are named by id and looked up in TreeState::items, so no pointer
// here can dangle when an item goes.
struct TreeItem {
    uintptr_t id = 0;
    uintptr_t parent = 0; // 0: a root item
    std::vector<uintptr_t> children;
    std::wstring text;
    int image = 0;
    int selectedImage = 0;
    // What the parent window declared, kept apart from children.size(): an item can be marked as
    // having children before they are inserted, and expand then lets it open.
    int childCount = 0;
    UINT state = 0;
    LPARAM param = 0;
};

// Owns the items through the map; roots and the children lists give their order. Ids start at 1,
// which leaves 0 free to mean no item. The image list is borrowed and is not destroyed with the
// tree.
struct TreeState {
    std::map<uintptr_t, std::unique_ptr<TreeItem>> items;
    std::vector<uintptr_t> roots;
    uintptr_t nextId = 1;
    uintptr_t selected = 0;
    HIMAGELIST images = nullptr;
    int scroll = 0; // rows scrolled out at the top
};

// item is borrowed from the map, so a row is good only until its item is deleted.
struct Row {
    TreeItem* item;
    int level;
};

TreeState* treeState(HWND hwnd) {
    return (TreeState*)GetWindowLongPtrW(hwnd, kStateSlot);
}

// A handle is the id cast to a pointer type and must not be dereferenced.
HTREEITEM handleOf(const TreeItem* item) {
    return item ? (HTREEITEM)item->id : nullptr;
}

// Gives nullptr for a null handle, a deleted item or a made-up value, so handles from outside go
// through here first.
TreeItem* itemOf(TreeState& s, HTREEITEM handle) {
    auto it = s.items.find((uintptr_t)handle);
    return it == s.items.end() ? nullptr : it->second.get();
}

// The parent must still be in the map: operator[] would insert an empty entry for a missing id.
// deleteItem keeps this by removing children before their parent.
std::vector<uintptr_t>& siblingsOf(TreeState& s, const TreeItem& item) {
    return item.parent ? s.items[item.parent]->children : s.roots;
}

// Without an image list cy stays 0 and the row is 28 high; icons 32 high give 36.
int rowHeight(const TreeState& s) {
    int cx = 0;
    int cy = 0;
    ImageList_GetIconSize(s.images, &cx, &cy);
    return std::max(kMinRowHeight, cy + 4);
}

int iconWidth(const TreeState& s) {
    int cx = 0;
    int cy = 0;
    return ImageList_GetIconSize(s.images, &cx, &cy) ? cx : 0;
}

// Depth first, parents before children. A closed item hides its whole subtree, but open items
// inside keep their state and come back open with it.
void collectRows(TreeState& s, const std::vector<uintptr_t>& ids, int level, std::vector<Row>& rows) {
    for (uintptr_t id : ids) {
        TreeItem* item = s.items[id].get();
        rows.push_back({item, level});
        if (item->state & TVIS_EXPANDED) {
            collectRows(s, item->children, level + 1, rows);
        }
    }
}

std::vector<Row> visibleRows(TreeState& s) {
    std::vector<Row> rows;
    collectRows(s, s.roots, 0, rows);
    return rows;
}

// Sends a WM_NOTIFY and returns the parent's answer, or 0 without a parent. header must be the
// first member of the larger structure, since the parent casts its address to that type. The call
// is synchronous, so the parent can change the tree before it returns.
LRESULT notifyParent(HWND hwnd, NMHDR& header, UINT code) {
    header.hwndFrom = hwnd;
    header.idFrom = (UINT_PTR)GetDlgCtrlID(hwnd);
    header.code = code;
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageW(parent, WM_NOTIFY, header.idFrom, (LPARAM)&header) : 0;
}

// The text is left out of the mask; the parent can get it with TVM_GETITEMW and the handle.
void describe(const TreeItem& item, TVITEMW& out) {
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    out.hItem = handleOf(&item);
    out.state = item.state;
    out.stateMask = 0xFFFF;
    out.lParam = item.param;
    out.iImage = item.image;
    out.iSelectedImage = item.selectedImage;
    out.cChildren = item.childCount;
}

// Deletes an item with its subtree, children first. A deleted selection becomes 0 without a
// TVN_SELCHANGEDW.
void deleteItem(TreeState& s, uintptr_t id) {
    auto it = s.items.find(id);
    if (it == s.items.end()) {
        return;
    }
    // A copy, because each recursive call erases its id from the original vector. The iterator
    // survives, since erasing other map entries leaves it valid.
    std::vector<uintptr_t> children = it->second->children;
    for (uintptr_t child : children) {
        deleteItem(s, child);
    }
    // Unlinked while the item still exists, as siblingsOf reads its parent field.
    auto& siblings = siblingsOf(s, *it->second);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    if (s.selected == id) {
        s.selected = 0;
    }
    s.items.erase(id);
}

// Returns the new handle, or null with nothing changed if the given parent is unknown. Fields
// whose mask bit is missing get 0 or empty text.
HTREEITEM insertItem(HWND hwnd, TreeState& s, const TVINSERTSTRUCTW& insert) {
    TreeItem* parent = nullptr;
    if (insert.hParent && insert.hParent != TVI_ROOT) {
        parent = itemOf(s, insert.hParent);
        if (!parent) {
            return nullptr;
        }
    }
    auto item = std::make_unique<TreeItem>();
    item->id = s.nextId++;
    item->parent = parent ? parent->id : 0;
    const TVITEMW& in = insert.item;
    if ((in.mask & TVIF_TEXT) && in.pszText) {
        item->text = in.pszText;
    }
    item->image = (in.mask & TVIF_IMAGE) ? in.iImage : 0;
    item->selectedImage = (in.mask & TVIF_SELECTEDIMAGE) ? in.iSelectedImage : 0;
    item->childCount = (in.mask & TVIF_CHILDREN) ? in.cChildren : 0;
    item->param = (in.mask & TVIF_PARAM) ? in.lParam : 0;
    item->state = (in.mask & TVIF_STATE) ? (in.state & in.stateMask) : 0;
    std::vector<uintptr_t>& siblings = parent ? parent->children : s.roots;
    // TVI_SORT goes before the first sibling with a greater text, so it relies on the siblings
    // being in order already: b lands between a and c, and equal texts go after the older one. An
    // unknown hInsertAfter falls back to the end.
    auto where = siblings.end();
    if (insert.hInsertAfter == TVI_FIRST) {
        where = siblings.begin();
    } else if (insert.hInsertAfter == TVI_SORT) {
        where = std::find_if(siblings.begin(), siblings.end(),
                             [&](uintptr_t other) { return s.items[other]->text > item->text; });
    } else if (insert.hInsertAfter != TVI_LAST) {
        auto after = std::find(siblings.begin(), siblings.end(), (uintptr_t)insert.hInsertAfter);
        where = after == siblings.end() ? siblings.end() : after + 1;
    }
    // Taken now because item is empty after the move into the map.
    HTREEITEM handle = handleOf(item.get());
    siblings.insert(where, item->id);
    s.items[item->id] = std::move(item);
    InvalidateRect(hwnd, nullptr, TRUE);
    return handle;
}

// Opens, closes or toggles an item and returns FALSE if it was refused. The parent is asked before
// the change and told after it.
BOOL expand(HWND hwnd, TreeState& s, TreeItem* item, UINT action) {
    if (!item) {
        return FALSE;
    }
    const bool open = (item->state & TVIS_EXPANDED) != 0;
    // Keeps the two action bits and drops the modifiers: TVE_COLLAPSE is 1, TVE_EXPAND 2 and
    // TVE_TOGGLE 3.
    UINT what = action & TVE_TOGGLE;
    if (what == TVE_TOGGLE) {
        what = open ? TVE_COLLAPSE : TVE_EXPAND;
    }
    // An item already in the wanted state is refused, and so is opening one with neither declared
    // nor inserted children; the parent hears nothing then.
    if ((what == TVE_EXPAND && (open || (item->childCount == 0 && item->children.empty()))) ||
        (what == TVE_COLLAPSE && !open)) {
        return FALSE;
    }
    // Saved because the pointer may be dangling once the parent has handled the notification.
    const uintptr_t id = item->id;
    NMTREEVIEWW note{};
    note.action = what;
    describe(*item, note.itemNew);
    // A nonzero answer forbids the change.
    if (notifyParent(hwnd, note.hdr, TVN_ITEMEXPANDINGW)) {
        return FALSE;
    }
    item = itemOf(s, (HTREEITEM)id); // the parent may have changed the tree
    if (!item) {
        return FALSE;
    }
    if (what == TVE_EXPAND) {
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        item->state &= ~TVIS_EXPANDED;
    }
    // Filled again so that the second notification carries the new state.
    describe(*item, note.itemNew);
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, note.hdr, TVN_ITEMEXPANDEDW);
    return TRUE;
}

// Moves the selection to item, or clears it for nullptr. Selecting the current item again does
// nothing, so the parent is not told twice. The notification comes last, because the parent may
// delete either item while handling it.
void select(HWND hwnd, TreeState& s, TreeItem* item) {
    const uintptr_t old = s.selected;
    const uintptr_t id = item ? item->id : 0;
    if (old == id) {
        return;
    }
    NMTREEVIEWW note{};
    if (TreeItem* previous = itemOf(s, (HTREEITEM)old)) {
        previous->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
        describe(*previous, note.itemOld);
    }
    s.selected = id;
    if (item) {
        item->state |= TVIS_SELECTED | TVIS_FOCUSED;
        describe(*item, note.itemNew);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, note.hdr, TVN_SELCHANGEDW);
}

// The row's parts: the icon from iconLeft, the label from labelLeft to labelRight.
struct RowGeometry {
    RECT row;
    int iconLeft;
    int labelLeft;
    int labelRight;
};

// index is the row's place among the open rows, counted from the top of the tree. With icons 16
// wide and a text 50 wide at level 2, iconLeft is 4 + 48 = 52, labelLeft 52 + 16 + 4 = 72 and
// labelRight 72 + 50 + 4 = 126.
RowGeometry geometryOf(HWND hwnd, TreeState& s, const Row& row, int index) {
    const int height = rowHeight(s);
    RECT client;
    GetClientRect(hwnd, &client);
    RowGeometry g{};
    g.row = {0, (index - s.scroll) * height, client.right, (index - s.scroll + 1) * height};
    g.iconLeft = 4 + row.level * kIndent;
    g.labelLeft = g.iconLeft + iconWidth(s) + kIconGap;
    HDC dc = GetDC(hwnd);
    // Has to be the font paintTree draws with, or labels would be cut off or hit in the wrong
    // place.
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, row.item->text.c_str(), (int)row.item->text.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    g.labelRight = g.labelLeft + size.cx + 4;
    return g;
}

void hitTest(HWND hwnd, TreeState& s, TVHITTESTINFO& info) {
    info.hItem = nullptr;
    info.flags = TVHT_NOWHERE;
    std::vector<Row> rows = visibleRows(s);
    const int height = rowHeight(s);
    // Integer division rounds towards zero, so y = -5 would otherwise count as the first row.
    if (info.pt.y < 0) {
        return;
    }
    const int index = info.pt.y / height + s.scroll;
    if (index < 0 || index >= (int)rows.size()) {
        return;
    }
    RowGeometry g = geometryOf(hwnd, s, rows[(size_t)index], index);
    info.hItem = handleOf(rows[(size_t)index].item);
    if (info.pt.x < g.iconLeft) {
        info.flags = TVHT_ONITEMINDENT;
    } else if (info.pt.x < g.labelLeft) {
        info.flags = TVHT_ONITEMICON;
    } else if (info.pt.x < g.labelRight) {
        info.flags = TVHT_ONITEMLABEL;
    } else {
        info.flags = TVHT_ONITEMRIGHT;
    }
}

void paintTree(HWND hwnd, TreeState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &client, white);
    DeleteObject(white);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    NMTVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = client;
    // The answer to this first stage decides whether the parent is asked again for each row drawn.
    const LRESULT wanted = notifyParent(hwnd, draw.nmcd.hdr, NM_CUSTOMDRAW);
    const bool lines = (GetWindowLongW(hwnd, GWL_STYLE) & TVS_HASLINES) != 0;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Collected after the first notification, so changes the parent makes in it are drawn.
    std::vector<Row> rows = visibleRows(s);
    const int iconHalf = iconWidth(s) / 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        RowGeometry g = geometryOf(hwnd, s, rows[i], (int)i);
        if (g.row.bottom <= 0 || g.row.top >= client.bottom) {
            continue;
        }
        TreeItem& item = *rows[i].item;
        const int middle = (g.row.top + g.row.bottom) / 2;
        // At level 1 with icons 16 wide, x is 28 - 24 + 8 = 12, the middle of the parent's icon,
        // which starts at 4.
        if (lines && rows[i].level > 0) {
            // From the parent's icon column across to this item's icon.
            const int x = g.iconLeft - kIndent + iconHalf;
            MoveToEx(dc, x, g.row.top, nullptr);
            LineTo(dc, x, middle);
            LineTo(dc, g.iconLeft, middle);
        }
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.rc = g.row;
        draw.nmcd.dwItemSpec = (DWORD_PTR)item.id;
        draw.nmcd.uItemState = ((item.state & TVIS_SELECTED) ? CDIS_SELECTED : 0) |
                               ((item.state & TVIS_FOCUSED) ? CDIS_FOCUS : 0);
        draw.nmcd.lItemlParam = item.param;
        const bool selected = (item.state & TVIS_SELECTED) != 0;
        // Defaults that the parent may overwrite in draw during the item notification; the label
        // is painted with whatever is there afterwards.
        draw.clrText = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);
        draw.clrTextBk = selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
        draw.iLevel = rows[i].level;
        if (wanted & CDRF_NOTIFYITEMDRAW) {
            notifyParent(hwnd, draw.nmcd.hdr, NM_CUSTOMDRAW);
        }
        RECT label{g.labelLeft, g.row.top + 2, g.labelRight, g.row.bottom - 2};
        HBRUSH back = CreateSolidBrush(draw.clrTextBk);
        FillRect(dc, &label, back);
        DeleteObject(back);
        SetTextColor(dc, draw.clrText);
        RECT text{label.left + 2, label.top, label.right, label.bottom};
        DrawTextW(dc, item.text.c_str(), (int)item.text.size(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        const int image = selected ? item.selectedImage : item.image;
        int cx = 0;
        int cy = 0;
        if (ImageList_GetIconSize(s.images, &cx, &cy)) {
            ImageList_Draw(s.images, image, dc, g.iconLeft, middle - cy / 2, ILD_TRANSPARENT);
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK treeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeState* s = treeState(hwnd);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, kStateSlot, (LONG_PTR) new TreeState);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrW(hwnd, kStateSlot, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (!s) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case TVM_INSERTITEMW:
        return lParam ? (LRESULT)insertItem(hwnd, *s, *(const TVINSERTSTRUCTW*)lParam) : 0;
    case TVM_DELETEITEM:
        // TVI_ROOT or a null handle empties the tree. nextId is not reset, so old handles stay
        // unknown.
        if ((HTREEITEM)lParam == TVI_ROOT || lParam == 0) {
            s->items.clear();
            s->roots.clear();
            s->selected = 0;
        } else if (!itemOf(*s, (HTREEITEM)lParam)) {
            return FALSE;
        } else {
            deleteItem(*s, (uintptr_t)lParam);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TVM_EXPAND:
        return expand(hwnd, *s, itemOf(*s, (HTREEITEM)lParam), (UINT)wParam);
    case TVM_GETCOUNT:
        return (LRESULT)s->items.size();
    case TVM_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        s->images = (HIMAGELIST)lParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return (LRESULT)old;
    }
    case TVM_GETNEXTITEM: {
        // May be null; the root and caret queries do not need it.
        TreeItem* item = itemOf(*s, (HTREEITEM)lParam);
        switch (wParam) {
        case TVGN_ROOT:
            return s->roots.empty() ? 0 : (LRESULT)s->roots.front();
        case TVGN_CARET:
            return (LRESULT)s->selected;
        case TVGN_PARENT:
            return item ? (LRESULT)item->parent : 0;
        case TVGN_CHILD:
            return item && !item->children.empty() ? (LRESULT)item->children.front() : 0;
        case TVGN_NEXT: {
            if (!item) {
                return 0;
            }
            auto& siblings = siblingsOf(*s, *item);
            auto it = std::find(siblings.begin(), siblings.end(), item->id);
            return it != siblings.end() && it + 1 != siblings.end() ? (LRESULT) * (it + 1) : 0;
        }
        default:
            return 0;
        }
    }
    case TVM_SELECTITEM:
        if (wParam != TVGN_CARET) {
            return FALSE;
        }
        // An unknown handle is refused, while null goes on and clears the selection.
        if (lParam && !itemOf(*s, (HTREEITEM)lParam)) {
            return FALSE;
        }
        select(hwnd, *s, itemOf(*s, (HTREEITEM)lParam));
        return TRUE;
    case TVM_HITTEST: {
        auto* info = (TVHITTESTINFO*)lParam;
        if (!info) {
            return 0;
        }
        hitTest(hwnd, *s, *info);
        return (LRESULT)info->hItem;
    }
    case TVM_GETITEMW: {
        auto* out = (TVITEMW*)lParam;
        TreeItem* item = out ? itemOf(*s, out->hItem) : nullptr;
        if (!item) {
            return FALSE;
        }
        const UINT mask = out->mask;
        if (mask & TVIF_STATE) {
            out->state = item->state & out->stateMask;
        }
        if (mask & TVIF_IMAGE) {
            out->iImage = item->image;
        }
        if (mask & TVIF_SELECTEDIMAGE) {
            out->iSelectedImage = item->selectedImage;
        }
        if (mask & TVIF_CHILDREN) {
            out->cChildren = item->childCount;
        }
        if (mask & TVIF_PARAM) {
            out->lParam = item->param;
        }
        // cchTextMax counts the terminator: 8 takes up to 7 characters and a zero. The test for >
        // 0 keeps the subtraction from wrapping.
        if ((mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
            const size_t n = std::min(item->text.size(), (size_t)out->cchTextMax - 1);
            std::wmemcpy(out->pszText, item->text.c_str(), n);
            out->pszText[n] = 0;
        }
        return TRUE;
    }
    case TVM_SETITEMW: {
        const auto* in = (const TVITEMW*)lParam;
        TreeItem* item = in ? itemOf(*s, in->hItem) : nullptr;
        if (!item) {
            return FALSE;
        }
        if (in->mask & TVIF_STATE) {
            // Changes just the bits in stateMask: state 0x22 with mask 0x20 and new state 0
            // becomes 0x02. Bits set here bypass expand and select, so no notification is sent.
            item->state = (item->state & ~in->stateMask) | (in->state & in->stateMask);
        }
        if (in->mask & TVIF_IMAGE) {
            item->image = in->iImage;
        }
        if (in->mask & TVIF_SELECTEDIMAGE) {
            item->selectedImage = in->iSelectedImage;
        }
        if (in->mask & TVIF_CHILDREN) {
            item->childCount = in->cChildren;
        }
        if (in->mask & TVIF_PARAM) {
            item->param = in->lParam;
        }
        if ((in->mask & TVIF_TEXT) && in->pszText) {
            item->text = in->pszText;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        TVHITTESTINFO info{};
        info.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        hitTest(hwnd, *s, info);
        // TVHT_ONITEM covers icon and label, so a click on the indent or right of the label
        // selects nothing.
        if (info.hItem && (info.flags & TVHT_ONITEM)) {
            select(hwnd, *s, itemOf(*s, info.hItem));
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        TVHITTESTINFO info{};
        info.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (hitTest(hwnd, *s, info), info.hItem && (info.flags & TVHT_ONITEM)) {
            expand(hwnd, *s, itemOf(*s, info.hItem), TVE_TOGGLE);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        // paintTree fills the background itself.
        return 1;
    case WM_PAINT:
        paintTree(hwnd, *s);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

void registerTreeViewClass() {
    WNDCLASSW wc{};
    // A repeated call finds the class and leaves it alone.
    if (GetClassInfoW(nullptr, WC_TREEVIEW, &wc)) {
        return;
    }
    wc = WNDCLASSW{};
    // Without this style WM_LBUTTONDBLCLK would not arrive and double clicks would not toggle
    // items.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = treeProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TREEVIEW;
    RegisterClassW(&wc);
}

} // namespace platform::controls
