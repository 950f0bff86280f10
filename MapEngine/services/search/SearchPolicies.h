// The zoom rules and "no result" notices of each result kind: a place search keeps the level and names the
// keyword in an alert; bus-stop and subway-station searches need a close level and say so in the panels.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class SearchRequest;

class SearchPolicy : public BaseObject {
public:
    virtual bool isLevelSuitable() = 0;
    virtual void ensureLevel() = 0;
    // One step further out.
    virtual void relaxLevel() = 0;
    virtual void showNoResult(SearchRequest* request) = 0;

protected:
    ~SearchPolicy() override = default;
};

class PlaceSearchPolicy : public SearchPolicy {
public:
    static PlaceSearchPolicy* create(); // autoreleased
    bool isLevelSuitable() override { return true; }
    void ensureLevel() override {}
    void relaxLevel() override;
    // An alert naming the keyword.
    void showNoResult(SearchRequest* request) override;

protected:
    PlaceSearchPolicy() = default;
    ~PlaceSearchPolicy() override = default;
};

class StopSearchPolicy : public SearchPolicy {
public:
    static StopSearchPolicy* create(bool bus); // autoreleased
    bool isLevelSuitable() override;
    void ensureLevel() override;
    void relaxLevel() override;
    // Info-panel messages: the keyword on the top panel, for bus stops a note on the bottom one.
    void showNoResult(SearchRequest* request) override;
    // 2 for bus stops, 4 for subway stations.
    int32_t maxLevel() const { return _bus ? 2 : 4; }
    bool isBus() const { return _bus != 0; }

protected:
    explicit StopSearchPolicy(bool bus) : _bus(bus ? 1 : 0) {}
    ~StopSearchPolicy() override = default;

private:
    uint8_t _bus;
};
