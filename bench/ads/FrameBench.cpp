// The game thread's cost per frame while the network is slow: three banner
// pages in flight to a stand-in that answers after 2 s. The frame's share of
// the network (pump) must stay far below a 24 fps frame (41.7 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Shape.h"
#include "runtime/net/Http.h"
#include "runtime/web/HtmlPage.h"
#include "runtime/web/WebView.h"
#include "tools/standin/StandinServer.h"

namespace {

void FrameWithThreeSlowRequests(benchmark::State& state) {
    standin::Rules rules;
    rules.delayMs = {{"", 2000}};
    standin::Server server(rules);
    if (!server.start(0)) {
        state.SkipWithError("no port for the stand-in");
        return;
    }
    rt::Runtime runtime;
    runtime.http().setTransport(nullptr);
    rt::Application& app = runtime.application();
    auto game = std::make_shared<rt::Sprite>();
    for (int i = 0; i < 200; ++i) game->addChild(std::make_shared<rt::Shape>(10, 10, 0xFF00FF00));
    app.stage().addChild(game);
    std::vector<std::unique_ptr<rt::WebView>> views;
    std::string base = "http://" + server.host() + "/ad/urno/";
    const char* pages[] = {"urno_fotter.php", "urno_600_500.php", "urno_600_500.php?width=300"};
    for (const char* p : pages) {
        auto v = std::make_unique<rt::WebView>(runtime);
        v->setStage(&app.stage());
        v->setViewPort({0, 860, 640, 100});
        views.push_back(std::move(v));
    }
    auto reload = [&] {
        for (size_t i = 0; i < views.size(); ++i)
            if (!views[i]->loading()) views[i]->loadURL(base + pages[i]);
    };
    reload();
    size_t minInFlight = 3;
    for (auto _ : state) {
        runtime.http().pump();
        app.runPosted();
        app.runFrame();
        minInFlight = std::min(minInFlight, runtime.http().inFlightCount());
        state.PauseTiming();
        reload();  // keep three in flight
        state.ResumeTiming();
    }
    state.counters["min_in_flight"] = static_cast<double>(minInFlight);
    views.clear();
    runtime.http().reset();
    server.stop();
}
BENCHMARK(FrameWithThreeSlowRequests)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// What a finished banner costs the frame it lands in: parse, lay out, draw.
void BannerPageLayoutAndDraw(benchmark::State& state) {
    std::string html =
        "<html><head><title>urno footer ad</title><style>body{margin:0;background:#1c1848;color:#fff}"
        ".bn{height:84px;border:4px solid #ffd848;background:#2c2870;padding:0 12px}</style></head>"
        "<body><div class=\"bn\"><img src=\"/img/coin.png\" width=\"48\" height=\"48\"> "
        "<a href=\"/click/fotter\">ダンジョンの新作 配信中!</a> <a href=\"/inner/fotter\">もっと見る</a></div></body></html>";
    for (auto _ : state) {
        rt::HtmlPage page(html, "http://127.0.0.1/ad/urno/urno_fotter.php");
        page.layout(640, 100);
        benchmark::DoNotOptimize(page.draw(1.6875));
    }
}
BENCHMARK(BannerPageLayoutAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
