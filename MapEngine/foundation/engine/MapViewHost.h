// What the application's map view window embeds: attaches the GL surface, starts the engine, resizes
// it and runs one draw-loop tick per frame.
#pragma once

#include "foundation/core/BaseObject.h"
#include "foundation/engine/EngineSeams.h"
#include "platform/types.h"

// Owns the EGL context of a view, made by its constructor (null while no EGL back end is registered).
class EglViewHost : public PolymorphicRoot {
public:
    EglViewHost();
    ~EglViewHost() override;
    EglViewHost(const EglViewHost&) = delete;
    EglViewHost& operator=(const EglViewHost&) = delete;

    seam::ViewRenderContext* eglContext() const { return _eglContext; }

protected:
    seam::ViewRenderContext* _eglContext;
};

class MapViewHost : public EglViewHost {
public:
    MapViewHost();
    ~MapViewHost() override;

    // Uses the given device context or the window's; true when the EGL context was initialised.
    virtual bool attach(HWND window, HDC deviceContext);
    virtual bool swapBuffers();
    virtual void makeCurrent(bool bind);
    virtual void destroyContext();
    virtual void terminate();
    virtual void initEngine(float width, float height);
    virtual void resize(float width, float height);
    // Tile refresh, the copyright and debug controls shown at once, then the standard jobs.
    virtual void start();
    // One draw-loop tick; called on every frame tick of the application.
    virtual void loopStep();
};
