// The records the update description is bound into: the result with its items, and the iterator over
// the items. Records are reference counted (a count that starts at 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UpdateItem;

class BoundRecord {
public:
    // Which record a binding row may write into; a row meant for another kind is not bound.
    enum class Kind { Result, Item };

    explicit BoundRecord(Kind kind) : _kind(kind) {}
    virtual ~BoundRecord() = default;
    BoundRecord(const BoundRecord&) = delete;
    BoundRecord& operator=(const BoundRecord&) = delete;

    int32_t addRef() { return ++_count; }
    int32_t release(); // destroys the record at 0; answers the new count
    Kind kind() const { return _kind; }

private:
    int32_t _count = 1;
    const Kind _kind;
};

class UpdateItemIterator {
public:
    explicit UpdateItemIterator(const std::vector<UpdateItem*>& items)
        : _count(int(items.size())), _items(items) {}
    virtual ~UpdateItemIterator() = default;

    virtual int count() const { return _count; }
    virtual UpdateItem* get(int index) const; // null outside 0 .. count - 1
    virtual UpdateItem* next();               // null at the end
    virtual bool hasNext() const { return _position < _count; }
    virtual void reset() { _position = 0; }

private:
    int _count;
    int _position = 0;
    const std::vector<UpdateItem*>& _items;
};

class UpdateResult : public BoundRecord {
public:
    UpdateResult() : BoundRecord(Kind::Result) {}
    ~UpdateResult() override; // releases every item

    int32_t code = 0;
    std::wstring status;
    std::wstring description;
    std::vector<UpdateItem*> items; // one reference each, in document order

    // A new iterator on the heap; whoever asked deletes it.
    UpdateItemIterator* itemIterator() const { return new UpdateItemIterator(items); }
};

class UpdateItem : public BoundRecord {
public:
    // Item states.
    static constexpr int32_t kCurrent = 1;
    static constexpr int32_t kOutdated = 2;
    static constexpr int32_t kCritical = 3; // outdated and older than the critical version
    // Type codes the update core treats specially.
    static constexpr int kTypeMapProgram = 6;
    static constexpr int kTypeUpdater = 7;

    UpdateItem() : BoundRecord(Kind::Item) {}

    // "0" to "7": "1" gives 2, "2" gives 1, the others their own value; any other text -1 (not kept, so
    // the text is looked at again next time).
    int typeCode();

    // flag 0: the target path (the installed file); flag 1: the download path. false, with an empty path,
    // when the description's names would leave their folder or are not plain file names.
    bool resolveSpecialPath(std::wstring& path, int flag);

    void setDownloadPath(const std::wstring& path) { downloadPath = path; }
    void setBackupPath(const std::wstring& path) { backupPath = path; }

    int32_t cachedTypeCode = -1;
    std::wstring installedPath; // the resolved target path, empty until resolved
    std::wstring downloadPath;
    std::wstring backupPath;
    int32_t state = kCurrent;
    std::wstring type;
    std::wstring newVersion, criticalVersion, localFileName, fileUrl, hashcode, specialPath, targetPath;
    int32_t fileSize = 0;
};

// What a special-folder name of the description stands for: the updater's folder for "CSIDL_APP", the
// handset's folders for the three CSIDL names; false for any other text (case-sensitive).
bool specialFolderOf(const std::wstring& name, std::wstring& folder);

// A file name that names one file in one folder: not empty, no separator, no ":", no control character,
// not "." or "..".
bool isPlainFileName(const std::wstring& name);
