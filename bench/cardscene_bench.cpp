// A frame of the card tables: 52 cards with their shadows on an 800 x 600 16-bit screen, drawn by
// the 3D card table beside SDL's software renderer drawing the same projected corners (the
// shadow as a blended dark quad, the card as a textured one).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "corvex/testing.h"
#include "std/table/cardstack3d.h"
#include "std/table/cardtable3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"

namespace {

constexpr int kW = 800, kH = 600, kFaceW = 72, kFaceH = 100, kCards = 52;

XUWORD Noise(XULONG& s) {
  s = s * 1103515245 + 12345;
  return static_cast<XUWORD>((s >> 16) & 0x7FFF);
}

CBitmap* NoiseFace(XULONG seed) {
  CBitmap* b = new CBitmap;
  b->CreateRGB(kFaceW, kFaceH, 16, 5, 5, 5, 10, 5, 0, 0);
  for (int y = 0; y < kFaceH; y++)
    for (int x = 0; x < kFaceW; x++) {
      const XUWORD w = Noise(seed);
      memcpy(b->pixels + y * b->pitch + x * 2, &w, 2);
    }
  return b;
}

// The table of both runs: 4 rows of 13 cards face up on the felt, every third one lifted so that
// its shadow falls beside it.
struct TScene {
  CMemoryScreen screen;
  CCardTable3D table;

  TScene() {
    screen.GetVideoModes();
    screen.InitModeRez(kW, kH, 16, -1);
    glb->activeScreen = &screen;
    xInit3DView(36.4, 27.0);
    for (int i = 0; i < CCardTable3D::FACES; i++) table.faces[i] = NoiseFace(i + 1);
    table.back = NoiseFace(99);
    table.SetCardSize(0.72, 1.0);
    table.GetCamera()->SetPosition(0, 24, -4);
    table.GetCamera()->SetRotation(-62, 0, 0);
    table.SetLight(0, 23, 4);
    table.CreateStacks(1);
    CCardStack3D* stack = table.GetStack(0);
    for (int c = 0; c < kCards; c++) {
      stack->AddCard(c);
      CObject3D* card = stack->GetCard(c + 1);
      card->SetPosition(-6.6 + (c % 13) * 1.1, c % 3 == 0 ? 11.5 : 10.05, 4 + (c / 13) * 2.2);
      card->SetRotation(-90, 0, (c * 7) % 20 - 10);
      table.AddObject(card);
    }
  }
  ~TScene() { glb->activeScreen = nullptr; }
};

void CardSceneOurs(benchmark::State& state) {
  CGlobalsScope globals;
  TScene scene;
  for (auto _ : state) {
    scene.table.Render();
    benchmark::DoNotOptimize(scene.screen.LockScreenBuffer());
  }
}
BENCHMARK(CardSceneOurs)->Name("CardScene/ours");

void CardSceneSDL(benchmark::State& state) {
  CGlobalsScope globals;
  TScene scene;
  // One frame of ours gives every corner its projection.
  scene.table.Render();
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB555);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  struct TCard {
    SDL_Texture* texture;
    SDL_Vertex quad[4], shadow[4];
  };
  std::vector<TCard> cards;
  CLList& quads = scene.table.drawList;
  for (quads.First(); quads.Exists(); quads.Next()) {
    CPolygon3D* q = static_cast<CPolygon3D*>(quads.Get());
    // Each card's visible quad: the front (the back quad faces away).
    if (q->GetTexture() == scene.table.back) continue;
    CBitmap* face = q->GetTexture();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(face->pixels, face->width, face->height,
                                                        16, face->pitch, SDL_PIXELFORMAT_RGB555);
    TCard card;
    card.texture = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(card.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(card.texture, SDL_ScaleModeNearest);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    XLONG sx[4] = {}, sy[4] = {};
    q->ShadowCorners(*scene.table.GetCamera(), scene.table.light, scene.table.planeHeight, sx, sy);
    for (int i = 0; i < 4; i++) {
      card.quad[i] = {{q->corners[i].sx / 2.0f, q->corners[i].sy / 2.0f},
                      {255, 255, 255, 255},
                      {uv[i][0], uv[i][1]}};
      card.shadow[i] = {{sx[i] / 2.0f, sy[i] / 2.0f}, {0, 0, 0, 110}, {0, 0}};
    }
    cards.push_back(card);
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  if (!renderer || cards.size() != kCards) state.SkipWithError("SDL scene not built");
  for (auto _ : state) {
    for (TCard& c : cards) {
      SDL_RenderGeometry(renderer, nullptr, c.shadow, 4, indices, 6);
      SDL_RenderGeometry(renderer, c.texture, c.quad, 4, indices, 6);
    }
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  for (TCard& c : cards) SDL_DestroyTexture(c.texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}
BENCHMARK(CardSceneSDL)->Name("CardScene/SDL_RenderGeometry");

}  // namespace
