#include "studio/studio_server.h"

#include "core/messages.h"
#include "picture/picture_limits.h"
#include "picture/picture_signatures.h"
#include "studio/json_text.h"
#include "studio/page_files.h"
#include "studio/request_guard.h"
#include "studio/studio_tiles.h"
#include "studio/tile_conversion.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <semaphore>
#include <thread>

namespace kavrilo {

namespace {

constexpr std::string_view JSON_TYPE = "application/json";
constexpr std::string_view TEXT_TYPE = "text/plain; charset=utf-8";

struct OpenPicture {
    std::uint64_t id = 0;
    std::string name;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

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

// A JSON list of strings.
std::string jsonList(const auto& texts)
{
    std::string json = "[";
    for (const auto& text : texts) {
        json.append(json.size() > 1 ? "," : "").append(jsonString(text));
    }
    return json.append("]");
}

std::string tilesJson(const OpenPicture& picture)
{
    std::vector<std::string_view> labels;
    for (const StudioTile& tile : studioTiles()) {
        labels.push_back(tile.label);
    }
    std::string json = "{\"tiles\":";
    json.append(jsonList(labels)).append(",\"dithers\":").append(jsonList(DITHER_CHOICES));
    json.append(",\"picture\":").append(std::to_string(picture.id)).append(",\"name\":").append(jsonString(picture.name));
    return json.append("}");
}

std::string tileJson(const TileOutcome& outcome)
{
    std::string json = "{\"command\":";
    json.append(jsonString(outcome.commandLine));
    if (!outcome.message.empty()) {
        return json.append(",\"message\":").append(jsonString(outcome.message)).append("}");
    }
    char figures[160];
    std::snprintf(figures, sizeof figures, ",\"milliseconds\":%.1f,\"scielabNear\":%.2f,\"scielabFar\":%.2f",
                  outcome.encodeMilliseconds, outcome.scielabNear, outcome.scielabFar);
    json.append(figures).append(",\"fileName\":").append(jsonString(outcome.fileName));
    json.append(",\"file\":\"").append(base64(outcome.file)).append("\",\"png\":\"").append(base64(outcome.png));
    return json.append("\",\"framed\":\"").append(base64(outcome.framedPng)).append("\"}");
}

}  // namespace

StudioLimits defaultStudioLimits()
{
    return {static_cast<std::size_t>(DECODER_MEMORY_CEILING), std::max(1u, std::thread::hardware_concurrency())};
}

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

    // The new picture's id.
    std::uint64_t open(std::string name, std::vector<std::uint8_t> bytes)
    {
        const std::lock_guard lock(pictureMutex);
        picture = {picture.id + 1, std::move(name), std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
        return picture.id;
    }

    void serveTile(const httplib::Request& request, httplib::Response& response);
    void route();

    const std::string token;
    const StudioLimits limits;
    httplib::Server server;
    std::uint16_t port = 0;

    mutable std::mutex pictureMutex;
    OpenPicture picture;
    std::counting_semaphore<> slots;
    std::atomic<std::uint64_t> latestGeneration{0};
};

void StudioServer::State::serveTile(const httplib::Request& request, httplib::Response& response)
{
    const std::optional<std::uint64_t> pictureId = numberOf(request, "picture");
    const std::optional<std::uint64_t> tileIndex = numberOf(request, "tile");
    const std::optional<std::uint64_t> generation = numberOf(request, "generation");
    const std::optional<PageChoices> choices =
        pageChoices(request.get_param_value("mode"), request.get_param_value("dither"));
    if (!pictureId || !tileIndex || *tileIndex >= studioTiles().size() || !generation || !choices) {
        answerText(response, 400, messageText(Message::StudioBadRequest));
        return;
    }
    std::uint64_t latest = latestGeneration.load();
    while (*generation > latest && !latestGeneration.compare_exchange_weak(latest, *generation)) {
    }
    slots.acquire();
    const auto release = std::unique_ptr<std::counting_semaphore<>, void (*)(std::counting_semaphore<>*)>(
        &slots, [](std::counting_semaphore<>* held) { held->release(); });
    // Tested once the turn has come: the wait is where a change makes the work stale.
    if (*generation < latestGeneration.load()) {
        answerText(response, 409, messageText(Message::StudioWorkStale));
        return;
    }
    const OpenPicture open = current();
    if (open.id != *pictureId || !open.bytes) {
        answerText(response, 410, messageText(Message::StudioPictureReplaced));
        return;
    }
    const TileOutcome outcome =
        convertTile(*open.bytes, open.name, tileArguments(studioTiles()[*tileIndex], *choices));
    response.set_content(tileJson(outcome), std::string(JSON_TYPE));
}

void StudioServer::State::route()
{
    server.set_payload_max_length(limits.uploadBytes);
    // Each tile request holds a thread while it waits for a conversion's turn.
    const unsigned threads = std::max(16u, 2 * limits.conversions);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        const std::string origin = request.get_header_value("Origin");
        const std::string host = request.get_header_value("Host");
        const std::optional<std::string_view> givenOrigin =
            request.has_header("Origin") ? std::optional<std::string_view>(origin) : std::nullopt;
        if (const std::optional<Message> refusal = refusalOf(host, givenOrigin, request.path, token, port)) {
            answerText(response, 403, messageText(*refusal));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 413) {
            answerText(response, 413, messageText(Message::NotEnoughMemory));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }));
    const std::string base = "/" + token + "/";
    server.Get(base + "tiles", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(tilesJson(current()), std::string(JSON_TYPE));
    });
    // Read straight into the picture's bytes, and bounded here too: the server's own bound holds
    // only for a body that states its length, not for one sent in chunks.
    server.Post(base + "picture", [this](const httplib::Request& request, httplib::Response& response,
                                         const httplib::ContentReader& content) {
        std::vector<std::uint8_t> bytes;
        const bool whole = content([&](const char* data, std::size_t length) {
            if (length > limits.uploadBytes - bytes.size()) {
                return false;
            }
            bytes.insert(bytes.end(), data, data + length);
            return true;
        });
        if (!whole) {
            answerText(response, 413, messageText(Message::NotEnoughMemory));
            return;
        }
        const std::uint64_t id = open(request.get_param_value("name"), std::move(bytes));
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
    // Last, since the routes are tried in order and this one would take any of the names above.
    server.Get(base + "([a-z.]*)", [](const httplib::Request& request, httplib::Response& response) {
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
    state_->route();
}

StudioServer::~StudioServer() = default;

bool StudioServer::bind(std::uint16_t port)
{
    if (port == 0) {
        const int bound = state_->server.bind_to_any_port("127.0.0.1");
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
