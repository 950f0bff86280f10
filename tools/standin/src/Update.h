// The update server: the update description ("/mm/wm/system/updateInfo.xml") and the offered files
// below the prefix "/update", with switches for the faults an updater must survive.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "UpdateFixture.h"

namespace kivo::standin {

class Standin;

// The update server's own switches (comma-separated; NAME limits a file switch to one download name):
//   wrong-checksum[:NAME]  the description carries a digest that does not match the file
//   cut[:NAME]             the file's download is cut part way (its URL asks for the truncate fault)
//   missing-file[:NAME]    the file is listed but answers 404
//   malformed              the description is cut in the middle of an element
//   no-answer[:MS]         the description request gets no answer for MS ms (default 60000, at most 120000)
//   redirect               the description and the files answer 302 to the same path below "/moved"
//   no-items               code 200 and no item
//   server-error           code 500, a description text and no item
class UpdateSwitches {
public:
    // false with a message for an unknown switch.
    bool set(std::string_view list, std::string& error);
    std::string describe() const;

    struct Switch {
        std::string name, arg;
    };
    bool has(const std::string& name, const std::string& file = "") const;
    int argNumber(const std::string& name, int fallback) const;

private:
    mutable std::mutex _mutex;
    std::vector<Switch> _switches;
};

// Registers "/update" on the stand-in. The fixture and switches must outlive the server. Control:
// "/update/control/faults?set=LIST" replaces the switches (empty: none), "/update/control/faults" lists
// them.
void addUpdateRoutes(Standin& standin, const UpdateFixture& fixture, UpdateSwitches& switches);

} // namespace kivo::standin
