/*
 * Answers the page's requests from one State that the handler threads share. route() registers the
 * handlers when the server is constructed; bind() must then succeed before serve(), since it
 * stores the port that address() and the request guard use. A tile request is parsed, raises the
 * latest generation, copies the open picture and palette, waits for a conversion slot and leaves
 * its screen file for later downloads. Opening a picture or palette changes an id, which makes
 * running work stale and empties the kept files.
 */
#include "studio/studio_server.h"

#include "core/messages.h"
#include "picture/picture_limits.h"
#include "picture/picture_signatures.h"
#include "studio/answer_json.h"
#include "studio/json_text.h"
#include "studio/page_files.h"
#include "studio/request_guard.h"
#include "studio/studio_tiles.h"
#include "studio/tile_conversion.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <semaphore>
#include <thread>

namespace kavrilo {

namespace {

constexpr std::string_view JSON_TYPE = "application/json";
constexpr std::string_view TEXT_TYPE = "text/plain; charset=utf-8";

// Copied out under the lock and used after it is released: the shared pointer keeps the bytes
// alive for a running conversion even when another picture replaces this one. Before the first
// picture the id is 0 and the pointer null.
struct OpenPicture {
    std::uint64_t id = 0;
    std::string name;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// The palette that --palette draws in, opened by the user; id 0 is none.
struct OpenPalette {
    std::uint64_t id = 0;
    std::string name;
    std::optional<ScreenPalette> palette;
};

// Thrown by a conversion's line watch when a change has made its work stale: not a standard
// exception, so that no converter's handler takes it for a failure of the picture.
struct StaleWork {};

// What a tile or a download request names: the tile, the page's choices and what they were made for.
struct TileRequest {
    std::uint64_t picture = 0;
    std::uint64_t palette = 0;
    std::uint64_t generation = 0;
    std::size_t tile = 0;
    PageChoices choices;
};

// The whole value must be a decimal number that fits 64 bits. A missing parameter reads as an
// empty string and gives null, as do "-1", "12a" and a number too large.
std::optional<std::uint64_t> numberOf(const httplib::Request& request, const char* parameter)
{
    const std::string value = request.get_param_value(parameter);
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc{} || end != value.data() + value.size()) {
        return std::nullopt;
    }
    return number;
}

void answerText(httplib::Response& response, int status, std::string_view text)
{
    response.status = status;
    response.set_content(std::string(text), std::string(TEXT_TYPE));
}

std::string_view contentTypeOfPicture(std::span<const std::uint8_t> bytes)
{
    switch (pictureFormOf(bytes.first(std::min(bytes.size(), PICTURE_SIGNATURE_BYTES)))) {
    case PictureForm::Png: return "image/png";
    case PictureForm::Jpeg: return "image/jpeg";
    case PictureForm::Gif: return "image/gif";
    case PictureForm::Webp: return "image/webp";
    case PictureForm::Bmp:
    case PictureForm::Unknown: break;
    }
    return "image/bmp";
}

// An upload's body, read straight into its bytes, and bounded here too: the server's own bound
// holds only for a body that states its length, not for one sent in chunks. Null above the bound.
std::optional<std::vector<std::uint8_t>> boundedBody(const httplib::ContentReader& content, std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    const bool whole = content([&](const char* data, std::size_t length) {
        // The room left is compared rather than the new total, so no sum can overflow, and bytes
        // never grows past limit, so the subtraction cannot wrap. With a limit of 10 and 8 bytes
        // held, a piece of 2 is taken and one of 3 ends the reading.
        if (length > limit - bytes.size()) {
            return false;
        }
        bytes.insert(bytes.end(), data, data + length);
        return true;
    });
    return whole ? std::optional(std::move(bytes)) : std::nullopt;
}

std::optional<TileRequest> tileRequestOf(const httplib::Request& request)
{
    const std::optional<std::uint64_t> pictureId = numberOf(request, "picture");
    const std::optional<std::uint64_t> paletteId = numberOf(request, "palette");
    const std::optional<std::uint64_t> tileIndex = numberOf(request, "tile");
    const std::optional<std::uint64_t> generation = numberOf(request, "generation");
    const std::optional<PageChoices> choices =
        pageChoices(request.get_param_value("mode"), request.get_param_value("dither"));
    // The tile index is tested as 64 bits before it is narrowed, and this test is what lets
    // serveTile and serveDownload index studioTiles() directly: with ten tiles, 9 passes and 10
    // does not. The palette's name is left empty here; the caller takes it from the palette that
    // is open.
    if (!pictureId || !paletteId || !tileIndex || *tileIndex >= studioTiles().size() || !generation || !choices) {
        return std::nullopt;
    }
    return TileRequest{*pictureId, *paletteId, *generation, static_cast<std::size_t>(*tileIndex), *choices};
}

// The name the palette's text is downloaded as: the picture's, its extension ".pal".
std::string paletteTextName(const std::string& pictureName)
{
    return std::filesystem::path(lastNamePart(pictureName, "picture")).replace_extension(".pal").string();
}

}  // namespace

StudioLimits defaultStudioLimits()
{
    // hardware_concurrency() may return 0 when the count is unknown. Without the lower bound of 1
    // the semaphore would start with no slot and the first conversion would wait for ever.
    return {static_cast<std::size_t>(DECODER_MEMORY_CEILING), std::max(1u, std::thread::hardware_concurrency())};
}

// What the handler threads share. pictureMutex guards picture, palette and screenFiles,
// progressMutex guards progress, and no method holds both at once. The mutexes are not recursive,
// so a method that locks one must not be called while it is held.
struct StudioServer::State {
    State(std::string studioToken, StudioLimits studioLimits)
        : token(std::move(studioToken)), limits(studioLimits), slots(studioLimits.conversions)
    {
    }

    OpenPicture current() const
    {
        const std::lock_guard lock(pictureMutex);
        return picture;
    }

    OpenPalette currentPalette() const
    {
        const std::lock_guard lock(pictureMutex);
        return palette;
    }

    // The new picture's id.
    std::uint64_t open(std::string name, std::vector<std::uint8_t> bytes)
    {
        const std::lock_guard lock(pictureMutex);
        picture = {picture.id + 1, std::move(name), std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
        screenFiles.clear();
        return picture.id;
    }

    // The new palette's id; none closes the one open.
    std::uint64_t openPalette(std::string name, std::optional<ScreenPalette> opened)
    {
        const std::lock_guard lock(pictureMutex);
        // Closing takes a new id as well, so that tiles asked for with the old palette become
        // stale: opening the first one gives 1 and closing it 2, with an empty name and no
        // palette.
        palette = {palette.id + 1, opened ? std::move(name) : std::string(), opened};
        screenFiles.clear();
        return palette.id;
    }

    // Null, with the refusal answered, where the request is not the page's or was made for a
    // picture or a palette no longer open.
    std::optional<std::pair<OpenPicture, OpenPalette>> openFor(const TileRequest& request, httplib::Response& response) const
    {
        const std::lock_guard lock(pictureMutex);
        // The null test matters before any picture is open: the id is then 0, and a request for
        // picture 0 would match it. Both ids are compared and the pair copied under one lock, so
        // that the picture and palette returned were open together.
        if (picture.id != request.picture || !picture.bytes) {
            answerText(response, 410, messageText(Message::StudioPictureReplaced));
            return std::nullopt;
        }
        if (palette.id != request.palette) {
            answerText(response, 410, messageText(Message::StudioPaletteReplaced));
            return std::nullopt;
        }
        return std::pair(picture, palette);
    }

    bool isStale(const TileRequest& request) const
    {
        const std::lock_guard lock(pictureMutex);
        // Only a lower generation is stale, so tiles of the same change do not drop each other:
        // with 6 the latest, a request of 5 is dropped and one of 6 goes on.
        return request.generation < latestGeneration.load() || picture.id != request.picture ||
               palette.id != request.palette;
    }

    void noteProgress(const TileRequest& request, std::optional<double> fraction)
    {
        const std::lock_guard lock(progressMutex);
        const std::pair key(request.generation, request.tile);
        if (fraction) {
            progress[key] = *fraction;
        } else {
            progress.erase(key);
        }
    }

    // The fractions read of the tiles of the generation being converted, by tile.
    std::vector<std::pair<std::size_t, double>> progressOf(std::uint64_t generation) const
    {
        const std::lock_guard lock(progressMutex);
        std::vector<std::pair<std::size_t, double>> fractions;
        // The map is ordered by generation and then by tile, so one generation's entries lie
        // together from its tile 0 on. With keys (4, 9), (5, 2), (5, 7) and (6, 0), asking for 5
        // gives tiles 2 and 7.
        for (auto entry = progress.lower_bound({generation, 0}); entry != progress.end() && entry->first.first == generation;
             ++entry) {
            fractions.emplace_back(entry->first.second, entry->second);
        }
        return fractions;
    }

    // The key of a screen file kept for downloads: what it was made from.
    static std::string screenFileKey(const TileRequest& request, const std::string& commandLine)
    {
        // The command line stands for the tile and the page's choices. The spaces keep the ids
        // apart, so that picture 1 with palette 23 and picture 12 with palette 3 have different
        // keys.
        return std::to_string(request.picture) + " " + std::to_string(request.palette) + " " + commandLine;
    }

    // The tile converted in its turn; stale work is dropped, at the wait or at a line of its reading.
    std::optional<TileOutcome> convertInTurn(const TileRequest& request, const OpenPicture& open, const OpenPalette& palette,
                                             const std::vector<std::string>& arguments);

    void serveTile(const httplib::Request& request, httplib::Response& response);
    void serveDownload(const httplib::Request& request, httplib::Response& response);
    void servePalette(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& content);
    void route();

    const std::string token;
    const StudioLimits limits;
    httplib::Server server;
    // Written by bind() before serve() starts the handlers, which is why they read it without a
    // lock.
    std::uint16_t port = 0;

    mutable std::mutex pictureMutex;
    OpenPicture picture;
    OpenPalette palette;
    // The screen files of the tiles shown, so that a download in another form need not convert
    // again; emptied with each picture and palette opened.
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> screenFiles;
    std::counting_semaphore<> slots;
    std::atomic<std::uint64_t> latestGeneration{0};

    mutable std::mutex progressMutex;
    std::map<std::pair<std::uint64_t, std::size_t>, double> progress;   // by generation and tile
};

// Null means stale, while a conversion that failed returns an outcome whose message is not empty;
// callers have to tell the two apart. The call blocks its thread until a slot is free. open must
// stay alive throughout, since the conversion reads its bytes without the lock.
std::optional<TileOutcome> StudioServer::State::convertInTurn(const TileRequest& request, const OpenPicture& open,
                                                              const OpenPalette& palette,
                                                              const std::vector<std::string>& arguments)
{
    slots.acquire();
    // The pointer serves as a scope guard: its deleter gives the slot back on each way out,
    // exceptions included. A slot not returned would leave one conversion fewer for the rest of
    // the run.
    const auto release = std::unique_ptr<std::counting_semaphore<>, void (*)(std::counting_semaphore<>*)>(
        &slots, [](std::counting_semaphore<>* held) { held->release(); });
    // Tested once the turn has come, and then at every line read: a change makes the work stale
    // while it waits and while it runs.
    if (isStale(request)) {
        return std::nullopt;
    }
    const auto watch = [&](std::uint16_t linesRead, std::uint16_t lines) {
        if (isStale(request)) {
            throw StaleWork{};
        }
        // The cast comes before the division, which would otherwise be done in whole numbers: 50
        // of 200 lines gives 0.25 and not 0.
        noteProgress(request, static_cast<double>(linesRead) / lines);
    };
    noteProgress(request, 0.0);
    std::optional<TileOutcome> outcome;
    try {
        outcome = convertTile({*open.bytes, open.name, palette.palette}, arguments, watch);
    } catch (const StaleWork&) {
    }
    noteProgress(request, std::nullopt);
    if (outcome && outcome->message.empty()) {
        const std::lock_guard lock(pictureMutex);
        // The picture may have been replaced after the last test, so this can store a file after
        // the map was emptied. The ids in the key keep it from being found for a newer picture or
        // palette. Failed conversions are not kept.
        screenFiles[screenFileKey(request, outcome->commandLine)] =
            std::make_shared<const std::vector<std::uint8_t>>(outcome->file);
    }
    return outcome;
}

void StudioServer::State::serveTile(const httplib::Request& request, httplib::Response& response)
{
    std::optional<TileRequest> tile = tileRequestOf(request);
    if (!tile) {
        answerText(response, 400, messageText(Message::StudioBadRequest));
        return;
    }
    // Raises the latest generation to this request's unless it is already as high; a failed
    // exchange reloads latest and the loop tests again. A request of 9 over 7 stores 9, and an 8
    // arriving later changes nothing and is dropped in convertInTurn. Done before the wait for a
    // slot, so that older conversions stop at their next line.
    std::uint64_t latest = latestGeneration.load();
    while (tile->generation > latest && !latestGeneration.compare_exchange_weak(latest, tile->generation)) {
    }
    const auto open = openFor(*tile, response);
    if (!open) {
        return;
    }
    tile->choices.paletteName = open->second.name;
    const std::optional<TileOutcome> outcome =
        convertInTurn(*tile, open->first, open->second, tileArguments(studioTiles()[tile->tile], tile->choices));
    if (!outcome) {
        answerText(response, 409, messageText(Message::StudioWorkStale));
        return;
    }
    response.set_content(tileJson(*outcome), std::string(JSON_TYPE));
}

// A download is not dropped for a later change: the user asked for this file.
void StudioServer::State::serveDownload(const httplib::Request& request, httplib::Response& response)
{
    std::optional<TileRequest> tile = tileRequestOf(request);
    const std::optional<DownloadChoices> form =
        downloadChoices(request.get_param_value("output"), request.get_param_value("compress"),
                        request.get_param_value("part"), request.get_param_value("asm-syntax"));
    if (!tile || !form) {
        answerText(response, 400, messageText(Message::StudioBadRequest));
        return;
    }
    const auto open = openFor(*tile, response);
    if (!open) {
        return;
    }
    tile->choices.paletteName = open->second.name;
    // No generation can be above this one, so isStale() then turns only on the picture and palette
    // ids. The progress entry is also filed under it, away from the generations the page counts.
    tile->generation = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::string> arguments = tileArguments(studioTiles()[tile->tile], tile->choices);
    // Built before the form's arguments are added, since files are kept by the tile's command line
    // alone. A file is found only if this text equals the one that convertTile reported for the
    // same arguments.
    const std::string key = screenFileKey(*tile, commandLineText(arguments, open->first.name));
    std::shared_ptr<const std::vector<std::uint8_t>> screenFile;
    {
        const std::lock_guard lock(pictureMutex);
        const auto kept = screenFiles.find(key);
        screenFile = kept == screenFiles.end() ? nullptr : kept->second;
    }
    if (!screenFile) {
        const std::optional<TileOutcome> converted = convertInTurn(*tile, open->first, open->second, arguments);
        if (!converted) {
            // Dropped only when another picture or palette was opened meanwhile: say which.
            if (openFor(*tile, response)) {
                // Where the ids have changed, openFor has already written its own refusal; this
                // one is for the case in which they still match.
                answerText(response, 409, messageText(Message::StudioWorkStale));
            }
            return;
        }
        if (!converted->message.empty()) {
            response.set_content(downloadJson({converted->message, converted->commandLine, {}, {}}), std::string(JSON_TYPE));
            return;
        }
        screenFile = std::make_shared<const std::vector<std::uint8_t>>(converted->file);
    }
    const std::vector<std::string> formArguments = downloadArguments(*form, paletteTextName(open->first.name));
    arguments.insert(arguments.end(), formArguments.begin(), formArguments.end());
    response.set_content(downloadJson(downloadFile(*screenFile, open->first.name, arguments)), std::string(JSON_TYPE));
}

// The palette is read at once, so that a file that holds none is refused with the converter's own
// line before any tile is drawn in it. An empty body closes the palette open.
void StudioServer::State::servePalette(const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& content)
{
    std::optional<std::vector<std::uint8_t>> bytes = boundedBody(content, limits.uploadBytes);
    if (!bytes) {
        answerText(response, 413, messageText(Message::NotEnoughMemory));
        return;
    }
    const std::string name = lastNamePart(request.get_param_value("name"), "palette");
    std::optional<ScreenPalette> opened;
    std::string refusal;
    // An empty body skips the reading, so refusal stays empty and opened null, which openPalette
    // below takes as closing.
    if (!bytes->empty()) {
        opened = openedPalette(std::move(*bytes), name, refusal);
    }
    if (!refusal.empty()) {
        answerText(response, 400, refusal);
        return;
    }
    std::string json = "{\"palette\":";
    json.append(std::to_string(openPalette(name, opened))).append(",\"name\":").append(jsonString(opened ? name : ""));
    response.set_content(json.append("}"), std::string(JSON_TYPE));
}

void StudioServer::State::route()
{
    server.set_payload_max_length(limits.uploadBytes);
    // Each tile request holds a thread while it waits for a conversion's turn.
    const unsigned threads = std::max(16u, 2 * limits.conversions);
    // The server takes ownership of the pool made here. There are at least twice as many threads
    // as slots, so running conversions alone cannot occupy them all: 4 slots give 16 threads and
    // 12 give 24.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        const std::string origin = request.get_header_value("Origin");
        const std::string host = request.get_header_value("Host");
        // A missing header reads as an empty string, so has_header is asked to tell no Origin from
        // an empty one. The view points into origin, which must outlive the call to the guard.
        const std::optional<std::string_view> givenOrigin =
            request.has_header("Origin") ? std::optional<std::string_view>(origin) : std::nullopt;
        if (const std::optional<Message> refusal = refusalOf(host, givenOrigin, request.path, token, port)) {
            answerText(response, 403, messageText(*refusal));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Gives the server's own 413, for a stated length above the bound, the same text as the
    // handlers' refusals; other errors keep what their handler wrote.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 413) {
            answerText(response, 413, messageText(Message::NotEnoughMemory));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }));
    // The token goes into the route patterns as it is, so it may hold no character that has a
    // meaning in a regular expression.
    const std::string base = "/" + token + "/";
    server.Get(base + "tiles", [this](const httplib::Request&, httplib::Response& response) {
        const OpenPicture open = current();
        response.set_content(setupJson(open.id, open.name), std::string(JSON_TYPE));
    });
    server.Post(base + "picture", [this](const httplib::Request& request, httplib::Response& response,
                                         const httplib::ContentReader& content) {
        std::optional<std::vector<std::uint8_t>> bytes = boundedBody(content, limits.uploadBytes);
        if (!bytes) {
            answerText(response, 413, messageText(Message::NotEnoughMemory));
            return;
        }
        const std::uint64_t id = open(request.get_param_value("name"), std::move(*bytes));
        std::string json = "{\"picture\":";
        response.set_content(json.append(std::to_string(id)).append("}"), std::string(JSON_TYPE));
    });
    server.Get(base + "original", [this](const httplib::Request& request, httplib::Response& response) {
        const OpenPicture open = current();
        if (!open.bytes || numberOf(request, "picture") != open.id) {
            answerText(response, 410, messageText(Message::StudioPictureReplaced));
            return;
        }
        response.set_content(reinterpret_cast<const char*>(open.bytes->data()), open.bytes->size(),
                             std::string(contentTypeOfPicture(*open.bytes)));
    });
    server.Get(base + "tile", [this](const httplib::Request& request, httplib::Response& response) {
        serveTile(request, response);
    });
    server.Get(base + "download", [this](const httplib::Request& request, httplib::Response& response) {
        serveDownload(request, response);
    });
    server.Post(base + "palette", [this](const httplib::Request& request, httplib::Response& response,
                                         const httplib::ContentReader& content) {
        servePalette(request, response, content);
    });
    server.Get(base + "progress", [this](const httplib::Request& request, httplib::Response& response) {
        const std::optional<std::uint64_t> generation = numberOf(request, "generation");
        if (!generation) {
            answerText(response, 400, messageText(Message::StudioBadRequest));
            return;
        }
        response.set_content(progressJson(progressOf(*generation)), std::string(JSON_TYPE));
    });
    // Last, since the routes are tried in order and this one would take any of the names above.
    server.Get(base + "([a-z.]*)", [](const httplib::Request& request, httplib::Response& response) {
        // The pattern admits lower-case letters and dots, so a name never holds a slash; the bare
        // address gives an empty name and stands for index.html.
        const std::string name = request.matches[1].str().empty() ? "index.html" : request.matches[1].str();
        if (const std::optional<ServedFile> file = servedPageFile(name)) {
            response.set_content(std::string(file->bytes), std::string(file->contentType));
        } else {
            response.status = 404;
        }
    });
}

StudioServer::StudioServer(std::string token, StudioLimits limits)
    : state_(std::make_unique<State>(std::move(token), limits))
{
    // The handlers capture the State's address, which stays the same because State lives on the
    // heap and the server cannot be copied.
    state_->route();
}

// Defined here because the header only declares State, and unique_ptr needs the complete type to
// delete it.
StudioServer::~StudioServer() = default;

bool StudioServer::bind(std::uint16_t port)
{
    if (port == 0) {
        const int bound = state_->server.bind_to_any_port("127.0.0.1");
        // A failed bind returns a negative number, which the cast alone would turn into a port: -1
        // would become 65535.
        state_->port = static_cast<std::uint16_t>(std::max(bound, 0));
        return bound > 0;
    }
    state_->port = port;
    return state_->server.bind_to_port("127.0.0.1", port);
}

std::uint16_t StudioServer::port() const
{
    return state_->port;
}

std::string StudioServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(state_->port) + "/" + state_->token + "/";
}

bool StudioServer::openPicture(std::string name, std::vector<std::uint8_t> bytes)
{
    if (bytes.size() > state_->limits.uploadBytes) {
        return false;
    }
    state_->open(std::move(name), std::move(bytes));
    return true;
}

void StudioServer::serve()
{
    state_->server.listen_after_bind();
}

void StudioServer::stop()
{
    state_->server.stop();
}

}  // namespace kavrilo
