// KCBL import beside nlohmann::json parsing the same tree written as JSON: a resource-script-like
// document of about 1 MB and comm-node messages of about 1 KB.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "corvex/corvex.h"

namespace {

using nlohmann::json;

// One tree in two encodings; each benchmark parses only its own string.
struct Texts {
  std::string kcbl, json;
};

// Builds one random tree twice: as a CKCBL document and as JSON (an item is {"keyword": [values]},
// a chunk {"{": [names], "items": [...]}, a comment line {";": text}).
class TreeGen {
public:
  // A fixed seed gives the same tree on every run.
  explicit TreeGen(unsigned seed) : rng(seed) {}

  Texts Script(size_t bytes) {
    json doc = json::array();
    // The loop stops only when w is a multiple of 16 and the export has reached bytes, so windows
    // come in groups of 16 and Size runs once per group; if window 40 passes 1 MB, the loop still
    // runs on to 48.
    for (int w = 0; w % 16 || Size() < bytes; w++) Window(&doc, w);
    return Finish(doc);
  }

  Texts Message() {
    json doc = json::array();
    json items = json::array();
    k.NewChunk(KSTRING, "PrivatePlayerData", KSTRING, "TwentyonePlayerTableInfo", KEND);
    for (int i = 0; i < 24; i++) {
      // The seat is 0..6 and the cards 0..51; cash runs from 0.00 to 999.99 in cents.
      const XLONG seat = R(7), cards[3] = {R(52), R(52), R(52)};
      const double cash = R(100000) / 100.0;
      const std::string key = "Seat" + std::to_string(i);
      // Seats 0, 3, 6, ... take the scalar form, and the others take the card array.
      if (i % 3 == 0) {
        k.NewItem(key.c_str(), KLONG, seat, KDOUBLE, cash, KSTRING, "Player name", KEND);
        items.push_back({{key, {seat, cash, "Player name"}}});
      } else {
        k.NewItem(key.c_str(), KLONGARRAY, 3, cards, KBOOL, R(2), KEND);
        items.push_back({{key, {{cards[0], cards[1], cards[2]}, k.GetString(1)}}});
      }
    }
    k.ExitChunk();
    doc.push_back({{"{", {"PrivatePlayerData", "TwentyonePlayerTableInfo"}}, {"items", items}});
    return Finish(doc);
  }

private:
  // Gives a value in 0..n-1 by modulo; n must be positive.
  XLONG R(int n) { return static_cast<XLONG>(rng() % static_cast<unsigned>(n)); }

  // The length Export would need for everything added so far.
  size_t Size() {
    XLONG length = 0;
    k.ExportSize(&length);
    return static_cast<size_t>(length);
  }

  std::string Words(int n) {
    static const char* const kWords[] = {"Please", "enter", "your", "name",  "and",    "password",
                                         "to",     "join",  "the",  "table", "Cancel", "Ok"};
    std::string s;
    // Single spaces go between words, with none before the first.
    for (int i = 0; i < n; i++) s += std::string(i ? " " : "") + kWords[R(12)];
    return s;
  }

  void Item(json* items, int i) {
    const std::string key = "Control" + std::to_string(i);
    // One of five item kinds per call, each adding the same values to both encodings.
    switch (R(5)) {
      case 0: {
        const std::string text = Words(2 + R(6));
        k.NewItem("Text", KSTRING, text.c_str(), KEND);
        items->push_back({{"Text", json::array({text})}});
        break;
      }
      case 1: {
        const XLONG x = R(800), y = R(600);
        k.NewItem("Position", KLONG, x, KLONG, y, KEND);
        items->push_back({{"Position", {x, y}}});
        break;
      }
      case 2: {
        const XLONG flags[4] = {R(2), R(2), R(16), R(256)};
        k.NewItem("Flags", KLONGARRAY, 4, flags, KEND);
        items->push_back({{"Flags", {{flags[0], flags[1], flags[2], flags[3]}}}});
        break;
      }
      case 3: {
        // Quarter steps from 0 to 24.75, each exact in a float.
        const float alpha = static_cast<float>(R(100)) / 4;
        k.NewItem("Alpha", KFLOAT, alpha, KSTRING, "Bitmap", KSTRING, key.c_str(), KEND);
        items->push_back({{"Alpha", {alpha, "Bitmap", key}}});
        break;
      }
      default:
        k.NewItem("Font", KSTRING, "DejaVuSans12", KLONG, R(255), KEND);
        items->push_back({{"Font", {"DejaVuSans12", k.GetString(1)}}});
    }
  }

  void Window(json* doc, int w) {
    const std::string name = "Window" + std::to_string(w);
    // A bare comment line in KCBL becomes a ';' entry in the JSON.
    k.NewItem("; ---- window ----", KEND);
    doc->push_back({{";", "; ---- window ----"}});
    k.NewChunk(KSTRING, "Window", KSTRING, name.c_str(), KEND);
    json items = json::array();
    // 8 controls of 6 items each: 48 items per window.
    for (int c = 0; c < 8; c++) {
      const std::string control = "Button" + std::to_string(c);
      k.NewChunk(KSTRING, "Control", KSTRING, control.c_str(), KEND);
      json inner = json::array();
      for (int i = 0; i < 6; i++) Item(&inner, i);
      // Each control chunk closes before the next opens, so the controls are siblings within the
      // window.
      k.ExitChunk();
      items.push_back({{"{", {"Control", control}}, {"items", inner}});
    }
    k.ExitChunk();
    doc->push_back({{"{", {"Window", name}}, {"items", items}});
  }

  // Sizes first, then exports into a buffer one byte longer than that length, then trims the
  // string to the length Export reports.
  Texts Finish(const json& doc) {
    XLONG length = 0;
    k.ExportSize(&length);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    k.Export(text.data(), length + 1, &length, 0);
    text.resize(static_cast<size_t>(length));
    return {text, doc.dump()};
  }

  std::mt19937 rng;
  CKCBL k;
};

const Texts& Script() {
  // Built at first use and shared by both parsers; seeds 1 and 2 keep the script and the message
  // distinct.
  static const Texts t = TreeGen(1).Script(1 << 20);
  return t;
}

const Texts& Message() {
  static const Texts t = TreeGen(2).Message();
  return t;
}

// One CKCBL takes every import; the first failure ends the loop.
void Ours(benchmark::State& state, const Texts& (*texts)()) {
  const std::string& text = texts().kcbl;
  CKCBL k;
  for (auto _ : state) {
    if (!k.Import(text.c_str(), static_cast<XLONG>(text.size()))) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(k.GetCurKeyword());
  }
  // Throughput is the iteration count times the input text's length.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Nlohmann(benchmark::State& state, const Texts& (*texts)()) {
  const std::string& text = texts().json;
  for (auto _ : state) {
    // A new json value each iteration, so freeing the previous tree is timed as well.
    json doc = json::parse(text);
    benchmark::DoNotOptimize(doc.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(Ours, script, Script)->Name("KcblImport/ours/script_1MB");
BENCHMARK_CAPTURE(Nlohmann, script, Script)->Name("KcblImport/nlohmann/script_1MB");
BENCHMARK_CAPTURE(Ours, message, Message)->Name("KcblImport/ours/message_1KB");
BENCHMARK_CAPTURE(Nlohmann, message, Message)->Name("KcblImport/nlohmann/message_1KB");

}  // namespace
