/*
 * Turns a printer device name into a route for its jobs. The name is first brought to its plain
 * form, since the later lookups compare it exactly; the route then comes from the device's
 * environment variable or, without one, from the default. When no route results, the same
 * environment is looked at again to word the reason.
 */
#include "os/printer.h"

#include "os/ascii_text.h"
#include "os/run_command.h"

namespace {

// A setting "lp:QUEUE" names a CUPS queue.
constexpr std::string_view cups_prefix = "lp:";

const char* device_variable(std::string_view device) {
    if (device == "PRN") return "KOV_PRN";
    if (device == "LPT1") return "KOV_LPT1";
    if (device == "LPT2") return "KOV_LPT2";
    return nullptr;
}

}  // namespace

std::optional<std::string> printer_device_name(std::string_view name) {
    // Only one colon is taken off: "lpt1:" gives "LPT1", while "lpt1::" is no device.
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    std::string u = upper_ascii(name);
    if (u == "PRN" || u == "LPT1" || u == "LPT2") return u;
    return std::nullopt;
}

printer_route route_for_device(std::string_view device, const environment& env) {
    printer_route route;
    const char* variable = device_variable(device);
    if (!variable) return route;
    auto it = env.find(variable);
    // A variable that is set decides alone: an empty value, or "lp:office" without lp on the PATH,
    // leaves the route at none and does not fall back to the default.
    if (it != env.end()) {
        const std::string& value = it->second;
        if (value.rfind(cups_prefix, 0) == 0) {
            if (on_search_path("lp", env)) {
                route.how = printer_route::kind::cups;
                // "lp:office" gives the target "office"; "lp:" gives an empty one.
                route.target = value.substr(cups_prefix.size());
            }
        } else if (!value.empty() && value[0] == '|') {
            // A bar followed by nothing but spaces and tabs names no command.
            if (value.find_first_not_of(" \t", 1) != std::string::npos) {
                route.how = printer_route::kind::command;
                route.target = value.substr(1);
            }
        } else if (!value.empty()) {
            route.how = printer_route::kind::path;
            route.target = value;
        }
        return route;
    }
    if (device != "LPT2" && on_search_path("lp", env)) {
        route.how = printer_route::kind::cups;
    }
    return route;
}

namespace {

// Why a device has no route: no setting and no lp, or a setting that names nothing.
std::string no_route_reason(std::string_view device, const environment& env) {
    // The order of these tests matters: an "lp:" setting ends up here only because lp was not
    // found, so it must be told apart before the general answer for a set variable.
    const char* variable = device_variable(device);
    if (!variable) return "";
    const std::string name(variable);
    auto it = env.find(name);
    if (it != env.end() && it->second.rfind(cups_prefix, 0) == 0)
        return "lp is not installed (package cups-client) and " + name + " names a CUPS queue";
    if (it != env.end()) return name + " is set to no printer: give it a path, |command or lp:queue";
    if (device == "LPT2") return "no printer is set for LPT2: " + name + " sets one";
    return "lp is not installed (package cups-client) and " + name + " is not set";
}

}  // namespace

os_result<printer_route> working_route(std::string_view device, const environment& env) {
    printer_route route = route_for_device(device, env);
    if (route.how != printer_route::kind::none) return route;
    return os_failure{no_route_reason(device, env), 0, std::string(device)};
}
