// The router of one route type: asks the map service for the route between the two points, keeps the
// answer, and fills the steps and the route line of the variant the user picks.
#pragma once

#include <cstdint>
#include <string>

#include "services/executor/ApiRequestExecutor.h"
#include "services/route/Router.h"

class ApiRequest;
class CarRouteNode;
class TransitRouting;

// A car node the answer left unnamed (a bend of the road) is named "방향전환", wherever its route is listed.
void nameUnnamedCarNode(CarRouteNode* node);

class RouteRequest : public Router, public ApiRequestListener {
    KIVO_RUNTIME_INFO(RouteRequest)

public:
    static RouteRequest* create(); // autoreleased

    void search(MapRouteModel* model) override;
    virtual MapRouteModel* routeModel();
    // The route type of the current map mode.
    RouteType routeType() override;
    bool succeeded() override { return _succeeded != 0; }
    void showFailure() override;
    void resetAll() override;
    bool hasResult() override;
    virtual bool isAvailable() { return true; }
    BasicString* summaryText() override;
    BasicString* pointText(int32_t kind) override;
    RouteLine* routeLine() override { return _routeLine; }
    RouteResultItemList* steps() override { return _steps; }
    virtual void setRouteLine(RouteLine* line) { setRetained(_routeLine, line); }
    virtual void setSteps(RouteResultItemList* list) { setRetained(_steps, list); }

    // The other answer of the car search (0 shortest, 1 recommended).
    void selectCarRoute(int32_t methodIndex);
    void selectTransitRouting(TransitRouting* routing, int32_t variant, int32_t subVariant);
    void selectRouting(TransitRouting* routing, int32_t tab, int32_t row) {
        selectTransitRouting(routing, tab, row);
    }

    // CarRouteResult for a car route, TransitRoutings for transit; null before an answer.
    BaseObject* results() const { return _results; }
    int32_t variant() const { return _variant; }
    int32_t subVariant() const { return _subVariant; }
    TransitRouting* selectedRouting() const { return _selectedRouting; }
    // The route type the last search was made for (none before one).
    RouteType shownRouteType() override { return _answerType; }
    std::wstring& summary() { return _summary; }

    // ApiRequestListener.
    void onError(NetError* error, ApiRequestExecutor* source) override;
    void onResult(BasicString* url, ApiRequestType type, bool ok) override;

protected:
    RouteRequest();
    ~RouteRequest() override;

    void reset();
    // True when the view gave at least one step.
    bool fillSteps(ResultListView* view, RouteType type);
    void startAsync(ApiRequest* request);

private:
    BaseObject* _results = nullptr;
    ApiRequestExecutor* _executor = nullptr;
    uint8_t _succeeded = 0;
    uint8_t _hasSteps = 0;
    RouteLine* _routeLine = nullptr;
    RouteResultItemList* _steps = nullptr;
    int32_t _variant = 0;
    int32_t _subVariant = 0;
    std::wstring _summary;
    TransitRouting* _selectedRouting = nullptr;
    RouteType _answerType = kRouteTypeNone;
};
