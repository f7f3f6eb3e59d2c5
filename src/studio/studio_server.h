// The studio's server: the page, the picture the user opened, and the tiles converted from it,
// on 127.0.0.1 alone. Every request passes the guard (studio/request_guard.h) first. The routes,
// below the address's token:
//   GET  /TOKEN/                    the page (and page.css, page.js beside it)
//   GET  /TOKEN/tiles               the tiles and choices as JSON, and the picture now open
//   POST /TOKEN/picture?name=N      the body is the picture; it replaces the one open
//   GET  /TOKEN/original?picture=P  the picture's bytes, for the page to show beside the tiles
//   POST /TOKEN/palette?name=N      the body is a palette file for --palette; an empty one closes it
//   GET  /TOKEN/tile?picture=P&palette=Q&tile=K&mode=M&dither=D&generation=G
//                                   one tile as JSON (studio/answer_json.h); Q 0 for no palette
//   GET  /TOKEN/progress?generation=G   the fraction read of each tile of G being converted
//   GET  /TOKEN/download?(a tile's parameters)&output=F&compress=C&part=P&asm-syntax=S
//                                   the tile's file in the form chosen (studio/studio_tiles.h)
// The picture and the palette are held in memory only; nothing is written to disk. At most one
// conversion runs per core; a tile request whose work the page has made stale (a later generation
// asked, another picture or palette opened) is dropped, while it waits for its turn or at the
// next line of the picture it reads. The search that follows the reading of a whole screen runs
// to its end: it could stop earlier only by a test in the encoders' inner loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kavrilo {

struct StudioLimits {
    std::size_t uploadBytes;  // above it a picture is refused with the converter's "Not enough memory."
    unsigned conversions;     // at once
};

// The converter's own bound on what a decoder may hold, and the machine's cores.
StudioLimits defaultStudioLimits();

class StudioServer {
public:
    StudioServer(std::string token, StudioLimits limits);
    ~StudioServer();
    StudioServer(const StudioServer&) = delete;
    StudioServer& operator=(const StudioServer&) = delete;

    // Binds 127.0.0.1 on the port, or on a free one for 0; false when it cannot.
    bool bind(std::uint16_t port);
    std::uint16_t port() const;
    // http://127.0.0.1:PORT/TOKEN/
    std::string address() const;

    // Opens a picture as an upload would; false, with nothing opened, above the upload limit.
    bool openPicture(std::string name, std::vector<std::uint8_t> bytes);

    // Serves until stop(), which any thread may call.
    void serve();
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kavrilo
