/*
 * Builds each answer by appending to one string, with the names and punctuation written out as
 * literals. Free text goes through jsonString and file bytes through base64. Tile and download
 * answers share answerStart, which leaves the object open for the caller's further members unless
 * there is a message; a message closes it, and the caller must then return at once.
 */
#include "studio/answer_json.h"

#include "studio/json_text.h"
#include "studio/studio_tiles.h"

#include <cstdio>

namespace kavrilo {

namespace {

// A JSON list of strings.
std::string jsonList(const auto& texts)
{
    std::string json = "[";
    for (const auto& text : texts) {
        // A size above 1 means that something follows the bracket, so the comma comes before each
        // text but the first; no texts give "[]".
        json.append(json.size() > 1 ? "," : "").append(jsonString(text));
    }
    return json.append("]");
}

// {"command":"..." and, where the converter refused, its line and the answer's end.
std::string answerStart(std::string_view commandLine, std::string_view message)
{
    std::string json = "{\"command\":";
    json.append(jsonString(commandLine));
    if (!message.empty()) {
        json.append(",\"message\":").append(jsonString(message)).append("}");
    }
    return json;
}

}  // namespace

std::string setupJson(std::uint64_t pictureId, std::string_view pictureName)
{
    std::vector<std::string_view> labels;
    // The labels keep the order of studioTiles(), so a tile's place in the list is its index
    // there.
    for (const StudioTile& tile : studioTiles()) {
        labels.push_back(tile.label);
    }
    std::string json = "{\"tiles\":";
    json.append(jsonList(labels)).append(",\"dithers\":").append(jsonList(DITHER_CHOICES));
    json.append(",\"outputs\":").append(jsonList(OUTPUT_CHOICES)).append(",\"compressions\":").append(jsonList(COMPRESS_CHOICES));
    json.append(",\"parts\":").append(jsonList(PART_CHOICES)).append(",\"asmSyntaxes\":").append(jsonList(ASM_SYNTAX_CHOICES));
    json.append(",\"picture\":").append(std::to_string(pictureId)).append(",\"name\":").append(jsonString(pictureName));
    return json.append("}");
}

std::string tileJson(const TileOutcome& outcome)
{
    std::string json = answerStart(outcome.commandLine, outcome.message);
    // The object is already closed here, and anything appended would make the JSON invalid.
    if (!outcome.message.empty()) {
        return json;
    }
    char figures[160];
    std::snprintf(figures, sizeof figures, ",\"milliseconds\":%.1f,\"scielabNear\":%.2f,\"scielabFar\":%.2f",
                  outcome.encodeMilliseconds, outcome.scielabNear, outcome.scielabFar);
    json.append(figures).append(",\"fileName\":").append(jsonString(outcome.fileName));
    // Base64 digits need no escaping, so these go between plain quotes without jsonString.
    json.append(",\"file\":\"").append(base64(outcome.file)).append("\",\"png\":\"").append(base64(outcome.png));
    return json.append("\",\"framed\":\"").append(base64(outcome.framedPng)).append("\"}");
}

std::string downloadJson(const DownloadOutcome& outcome)
{
    std::string json = answerStart(outcome.commandLine, outcome.message);
    if (!outcome.message.empty()) {
        return json;
    }
    json.append(",\"fileName\":").append(jsonString(outcome.fileName));
    return json.append(",\"file\":\"").append(base64(outcome.bytes)).append("\"}");
}

std::string progressJson(const std::vector<std::pair<std::size_t, double>>& fractions)
{
    std::string json = "{";
    for (const auto& [tile, fraction] : fractions) {
        char figure[48];
        // Object names must be strings in JSON, hence the quotes around the number. A fraction
        // from 0 to 1 takes at most 29 characters with its comma and a 20-digit tile number, well
        // within the buffer.
        std::snprintf(figure, sizeof figure, "%s\"%zu\":%.3f", json.size() > 1 ? "," : "", tile, fraction);
        json += figure;
    }
    return json.append("}");
}

}  // namespace kavrilo
