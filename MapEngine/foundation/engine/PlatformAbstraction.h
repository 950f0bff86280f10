// The handset's services as the portable engine sees them: the application hands the engine one
// MapEnginePlatformAbstraction, a factory of four parts, and the engine keeps each part in a holder.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/engine/EngineSeams.h"

class BasicString;
class NetConnection;
class BaseDrawableBuilder;
class TextRasterizerSettings;

// Holds one part with a retaining setter; get answers it without retaining. Deleting the holder
// releases the part.
template <class Part> class PlatformAbstractionHolder : public PolymorphicRoot {
public:
    PlatformAbstractionHolder() = default;
    ~PlatformAbstractionHolder() override { releaseAndClear(_part); }
    PlatformAbstractionHolder(const PlatformAbstractionHolder&) = delete;
    PlatformAbstractionHolder& operator=(const PlatformAbstractionHolder&) = delete;

    void set(Part* part) { setRetained(_part, part); }
    Part* get() const { return _part; }

private:
    Part* _part = nullptr;
};

class MapCorePlatformAbstraction : public BaseObject {
public:
    // The folder of the program's files (no trailing separator); the same object on every call.
    virtual BasicString* resourceDirectory() = 0;
    // Autoreleased.
    virtual BasicString* documentDirectory() = 0;
    // Autoreleased; the folder for bulky caches.
    virtual BasicString* secondaryDocumentDirectory() = 0;
    // Each a new object with one reference for the caller, or null.
    virtual seam::MapCoreViewFactory* createViewFactory() = 0;
    virtual NetConnection* createNetConnection() = 0;
    virtual BaseDrawableBuilder* createDrawableBuilder() = 0;
    virtual TextRasterizerSettings* createTextRasterizer() = 0;
    virtual NetConnection* createSyncNetConnection() = 0;
};

class MapSearchPlatformAbstraction : public BaseObject {
public:
    virtual seam::MapSearchViewFactory* createViewFactory() = 0; // one reference for the caller
};

class MapRoutePlatformAbstraction : public BaseObject {
public:
    virtual seam::MapRouteViewFactory* createViewFactory() = 0;
};

class StrevioPlatformAbstraction : public BaseObject {
public:
    virtual seam::StrevioViewFactory* createViewFactory() = 0;

    // The panorama part's holder.
    static PlatformAbstractionHolder<StrevioPlatformAbstraction>* instance();
    // Installs the panorama part's walker and walker control.
    static void set(PlatformAbstractionHolder<StrevioPlatformAbstraction>* holder);
};

class MapEnginePlatformAbstraction : public BaseObject {
public:
    // Each a new part with one reference for the caller, or null.
    virtual MapCorePlatformAbstraction* mapCorePlatformAbstraction() = 0;
    virtual MapSearchPlatformAbstraction* mapSearchPlatformAbstraction() = 0;
    virtual MapRoutePlatformAbstraction* mapRoutePlatformAbstraction() = 0;
    virtual StrevioPlatformAbstraction* strevioPlatformAbstraction() = 0;
    // Called when an info window's action is tapped.
    virtual void showSearchResultDetail(BaseObject* item) = 0;
    virtual void showRoutePointDetail(int32_t kind) = 0;
    virtual void showRouteStepDetail(BaseObject* item) = 0;
};
