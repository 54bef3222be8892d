// velkira-route: builds a route description into its game scene and checks
// routes.
//
//   velkira-route build <description.json> <scene.json>
//   velkira-route check [--templates <folder>] <description-or-scene.json>...
//
// With --templates, the route is also held against the train templates: no
// car and no train of theirs may be longer than the route was laid out for.
// build refuses to write a scene whose layout has faults; check prints each
// route's summary and every problem, and exits 1 when there is any.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include "platform/core/file_read.h"
#include "track/route/route.h"

namespace {

int usage() {
    std::cerr << "usage: velkira-route build <description.json> <scene.json>\n"
                 "       velkira-route check [--templates <folder>] <description-or-scene.json>...\n";
    return 2;
}

int build(const std::string& in, const std::string& out) {
    auto d = vk::route::loadDescription(in);
    auto r = vk::route::buildScene(d);
    if (!r.problems.empty()) {
        for (auto& p : r.problems) std::cerr << in << ": " << p << "\n";
        std::cerr << in << ": not built\n";
        return 1;
    }
    std::string text = vk::route::sceneText(r.scene);
    // Write beside the target and rename, so a failed write leaves the old scene whole.
    std::string tmp = out + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        f.flush();
        if (!f) {
            std::cerr << out << ": cannot write\n";
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::cerr << out << ": cannot replace\n";
        std::remove(tmp.c_str());
        return 1;
    }
    std::cout << "built " << d.name << " (" << d.scene << ") into " << out << "\n";
    return 0;
}

int check(const std::string& path, const vk::route::TemplateTrains* templates) {
    std::string text;
    try {
        text = vk::readBoundedFile(path, vk::route::limits::kSceneBytes);
    } catch (const vk::FileReadError& e) {
        throw vk::route::RouteError(path + ": " + e.what());
    }
    auto j = vk::route::parseJson(text, path);
    vk::route::Network n;
    std::string title;
    auto format = j.is_object() ? j.find("format") : j.end();
    if (format == j.end() || (*format != "velkira-route" && *format != "velkira-scene"))
        throw vk::route::RouteError(path + ": $.format: expected \"velkira-route\" or \"velkira-scene\"");
    if (*format == "velkira-route") {
        if (text.size() > vk::route::limits::kDescriptionBytes)
            throw vk::route::RouteError(path + ": a route description is at most " +
                                        vk::byteCountText(vk::route::limits::kDescriptionBytes));
        vk::route::Description d;
        try {
            d = vk::route::parseDescription(j);
        } catch (const vk::route::RouteError& e) {
            throw vk::route::RouteError(path + ": " + e.what());
        }
        n = vk::route::networkFromDescription(d);
        title = d.name + " (description " + path + ")";
    } else {
        n = vk::route::readScene(j);
        title = "scene " + path;
    }
    auto r = vk::route::checkNetwork(n);
    std::cout << title << "\n" << r.summary;
    if (templates) {
        std::cout << "train templates: " << templates->templates << ", longest car " << templates->longestCar << " ("
                  << templates->longestCarName << "), longest train " << templates->longestTrain << " ("
                  << templates->longestTrainName << ")\n";
        auto more = vk::route::checkAgainstTemplates(n, *templates);
        r.problems.insert(r.problems.end(), more.begin(), more.end());
    }
    if (r.ok()) {
        std::cout << "ok\n";
        return 0;
    }
    std::cout << r.problems.size() << " problem" << (r.problems.size() == 1 ? "" : "s") << ":\n";
    for (auto& p : r.problems) std::cout << "  " << p << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string verb = argv[1];
    try {
        if (verb == "build" && argc == 4) return build(argv[2], argv[3]);
        if (verb == "check" && argc >= 3) {
            int first = 2;
            std::optional<vk::route::TemplateTrains> templates;
            if (std::string(argv[2]) == "--templates") {
                if (argc < 5) return usage();
                templates = vk::route::readTrainTemplates(argv[3]);
                first = 4;
            }
            int rc = 0;
            for (int i = first; i < argc; ++i) rc = std::max(rc, check(argv[i], templates ? &*templates : nullptr));
            return rc;
        }
    } catch (const vk::route::RouteError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Every fault of the input is a RouteError; this is the tool's own, or memory.
        std::cerr << "velkira-route: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
