// The map service's "/mm/" endpoints, answered from the service world by their parameters (unknown
// parameters are ignored). The answer builders are callable without a server, for benchmarks and tests.
#pragma once

#include "Answer.h"
#include "ServiceWorld.h"
#include "ServiceXml.h"

#include <map>
#include <string>
#include <string_view>

namespace kivo::standin {

class Standin;

// Query parameters, decoded.
using ServiceParams = std::multimap<std::string, std::string>;

// The answer to "/mm" + path; 404 for a path that is no endpoint.
Answer answerMapService(const ServiceWorld& world, std::string_view path, const ServiceParams& params,
                        const XmlFaults& faults);

// Registers "/mm" (the world must outlive the server).
void addMapServiceRoutes(Standin& standin, const ServiceWorld& world);

// Shared by the builders.
std::string param(const ServiceParams& params, const std::string& name);
double numberParam(const ServiceParams& params, const std::string& name, double fallback);
// A coordinate as the answers print it.
std::string coordText(double v);
// Distances, durations and fares as the service words them for the screens: "850m" and "2.3km",
// "7분" and "1시간 5분", "8,400원".
std::string distanceText(double metres);
std::string minutesText(long minutes);
std::string wonText(long won);

Answer searchAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer addressAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer busStopDetailAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer subwayDetailAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer busLinePageAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer carRouteAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer transitRouteAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer panoramaInfoAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer panoramaAreaAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);
Answer panoramaStreetsAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& faults);

} // namespace kivo::standin
