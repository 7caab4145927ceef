/*
 * Checks the two steps that take a typed name to a printer: first whether the name means a device
 * at all, then where that device's output goes. The route depends only on the device and the
 * environment passed in, so the rows need no real printer and leave the process's own settings
 * alone. A fake lp in a directory of its own stands in for CUPS.
 */
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "os/printer.h"
#include "support/fake_cups.h"
#include "support/kov_test.h"

namespace {

// One trailing colon is dropped and case is ignored; anything else has to match exactly, so a
// trailing space or a second colon makes it a file name.
TEST(PrinterDeviceName, TheThreeNamesInAnyCaseWithOrWithoutColon) {
    struct {
        const char* typed;
        const char* device;  // nullptr: a file name
    } cases[] = {
        {"PRN", "PRN"},   {"prn", "PRN"},   {"Lpt1", "LPT1"}, {"LPT1:", "LPT1"}, {"lpt2:", "LPT2"},
        {"LPT3", nullptr}, {"PRN::", nullptr}, {"", nullptr},   {":", nullptr},   {"LPT1 ", nullptr},
        {"./PRN", nullptr}, {"|lp", nullptr},
    };
    for (const auto& c : cases) {
        auto device = printer_device_name(c.typed);
        if (c.device) {
            ASSERT_TRUE(device.has_value()) << c.typed;
            EXPECT_EQ(*device, c.device) << c.typed;
        } else {
            EXPECT_FALSE(device.has_value()) << c.typed;
        }
    }
}

TEST(PrinterRoute, SettingsAndDefaults) {
    fake_lp lp;
    // The missing directory comes first, so finding lp shows that the search goes on past it.
    environment with_lp = {{"PATH", "/nonexistent:" + lp.dir.path.string()}};
    environment without_lp = {{"PATH", "/nonexistent"}};
    using kind = printer_route::kind;
    struct {
        environment env;
        const char* device;
        kind how;
        // What is left once the marker is removed: "|lp -d office" gives "lp -d office" and
        // "lp:office" gives "office". It stays empty for the default destination and when there is
        // no route.
        std::string target;
    } cases[] = {
        {{{"KOV_LPT1", "/tmp/out.prn"}}, "LPT1", kind::path, "/tmp/out.prn"},
        {{{"KOV_LPT2", "|lp -d office"}}, "LPT2", kind::command, "lp -d office"},
        {{{"KOV_PRN", "/dev/usb/lp0"}}, "PRN", kind::path, "/dev/usb/lp0"},
        {{{"KOV_PRN", "|"}}, "PRN", kind::none, ""},
        {{{"KOV_LPT1", ""}, {"PATH", with_lp.at("PATH")}}, "LPT1", kind::none, ""},  // set empty: switched off
        {with_lp, "PRN", kind::cups, ""},  // the default destination
        {with_lp, "LPT1", kind::cups, ""},
        // A CUPS queue by name, on the same route; "lp:" alone is the default destination.
        {{{"KOV_LPT2", "lp:office"}, {"PATH", with_lp.at("PATH")}}, "LPT2", kind::cups, "office"},
        {{{"KOV_PRN", "lp:"}, {"PATH", with_lp.at("PATH")}}, "PRN", kind::cups, ""},
        {{{"KOV_LPT1", "lp:office"}, {"PATH", "/nonexistent"}}, "LPT1", kind::none, ""},
        {{{"KOV_LPT1", "./lp:office"}}, "LPT1", kind::path, "./lp:office"},
        {with_lp, "LPT2", kind::none, ""},
        {without_lp, "PRN", kind::none, ""},
        {{}, "LPT1", kind::none, ""},
        {{{"KOV_LPT1", "/tmp/x"}}, "LPT2", kind::none, ""},
    };
    for (const auto& c : cases) {
        printer_route r = route_for_device(c.device, c.env);
        EXPECT_EQ(r.how, c.how) << c.device;
        EXPECT_EQ(r.target, c.target) << c.device;
    }
}

}  // namespace
