// The card scenes' view: angle indexes, the tables against libm, and rotations and projections
// of random points against GLM's matrices (the y flip written out as a scale).
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <random>

#include "corvex/tests/gfx/screen_fixture.h"
#include "std/table/view3d.h"

namespace {

using View3DTest = ScreenTest;

// The angle the tables really turn by.
double Quantised(double degrees) { return xAngleToIndex(degrees) * 360.0 / S3DView::TABLE_SIZE; }

glm::dmat4 Rotation(double a, double b, double c) {
  const glm::dmat4 one(1.0);
  // Rx(a) Ry(-b) flip-y Rz(-c), as the three steps of the rotation read.
  return glm::rotate(one, glm::radians(a), glm::dvec3(1, 0, 0)) *
         glm::rotate(one, glm::radians(-b), glm::dvec3(0, 1, 0)) *
         glm::scale(one, glm::dvec3(1, -1, 1)) *
         glm::rotate(one, glm::radians(-c), glm::dvec3(0, 0, 1));
}

}  // namespace

TEST_F(View3DTest, AngleIndexes) {
  const struct {
    double degrees;
    XLONG index;
  } cases[] = {{0, 0},        {-90, 6144},   {360, 0},         {-1, 8170},   {90, 2048},
               {1, 22},       {720.5, 11},   {-360, 0},        {359.99, 8191},
               {NAN, 0},      {INFINITY, 0}};
  for (const auto& c : cases) EXPECT_EQ(xAngleToIndex(c.degrees), c.index) << c.degrees;
  // Angles far beyond a turn still land inside the table.
  for (double d : {-1e9, 1e300, -1e300}) {
    EXPECT_GE(xAngleToIndex(d), 0) << d;
    EXPECT_LT(xAngleToIndex(d), 8192) << d;
  }
}

TEST_F(View3DTest, TablesAgreeWithLibm) {
  const XDOUBLE* s = xSinTable3D();
  const XDOUBLE* c = xCosTable3D();
  for (int i = 0; i < S3DView::TABLE_SIZE; i++) {
    ASSERT_DOUBLE_EQ(s[i], std::sin(i * 2 * M_PI / 8192)) << i;
    ASSERT_DOUBLE_EQ(c[i], std::cos(i * 2 * M_PI / 8192)) << i;
  }
  EXPECT_NEAR(s[2048], 1.0, 1e-15);
  EXPECT_NEAR(c[4096], -1.0, 1e-15);
}

TEST_F(View3DTest, ScalesFromTheActiveScreen) {
  Open(800, 600, 16);
  ASSERT_EQ(xInit3DView(36.4, 27.0), 1);
  const S3DView& v = xGet3DView();
  EXPECT_EQ(v.centreX, 400);
  EXPECT_EQ(v.centreY, 300);
  EXPECT_DOUBLE_EQ(v.scaleX, 400 / std::tan(18.2 * M_PI / 180));
  EXPECT_DOUBLE_EQ(v.scaleY, 300 / std::tan(13.5 * M_PI / 180));
  XLONG sx = -1, sy = -1;
  ASSERT_EQ(xProject3D({0, 0, 5}, sx, sy), 1);
  EXPECT_EQ(sx, 800);
  EXPECT_EQ(sy, 600);
  // At zero angles y turns over: scene up is screen down.
  const TPoint3D r = xRotate3D({1, 2, 3}, 0, 0, 0);
  EXPECT_DOUBLE_EQ(r.x, 1);
  EXPECT_DOUBLE_EQ(r.y, -2);
  EXPECT_DOUBLE_EQ(r.z, 3);
}

TEST_F(View3DTest, RotationsAgreeWithGlm) {
  std::mt19937 rng(32);
  std::uniform_real_distribution<double> angle(-720, 720), coord(-50, 50);
  for (int n = 0; n < 2000; n++) {
    const double a = angle(rng), b = angle(rng), c = angle(rng);
    const TPoint3D p{coord(rng), coord(rng), coord(rng)};
    const TPoint3D r = xRotate3D(p, a, b, c);
    // With the tables' own angles the two agree to rounding.
    const glm::dvec4 q = Rotation(Quantised(a), Quantised(b), Quantised(c)) *
                         glm::dvec4(p.x, p.y, p.z, 1);
    ASSERT_NEAR(r.x, q.x, 1e-9) << n;
    ASSERT_NEAR(r.y, q.y, 1e-9) << n;
    ASSERT_NEAR(r.z, q.z, 1e-9) << n;
    // With the exact angles, within what three table steps can move a point of this size.
    const glm::dvec4 e = Rotation(a, b, c) * glm::dvec4(p.x, p.y, p.z, 1);
    const double slack = 3 * 2 * M_PI / 8192 * std::sqrt(3 * 50.0 * 50.0);
    ASSERT_NEAR(r.x, e.x, slack);
    ASSERT_NEAR(r.y, e.y, slack);
    ASSERT_NEAR(r.z, e.z, slack);
  }
}

TEST_F(View3DTest, CameraProjectionAgreesWithGlm) {
  Open(800, 600, 16);
  const double hfov = 36.4, vfov = 27.0;
  xInit3DView(hfov, vfov);
  const glm::dmat4 projection = glm::perspective(
      glm::radians(vfov), std::tan(glm::radians(hfov / 2)) / std::tan(glm::radians(vfov / 2)),
      0.1, 1000.0);
  const glm::dvec4 viewport(0, 0, 800, 600);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(-30, 30), coord(-4, 4), depth(8, 40);
  int projected = 0;
  for (int n = 0; n < 2000; n++) {
    CCamera3D camera;
    camera.SetPosition(coord(rng), coord(rng), coord(rng));
    camera.SetRotation(angle(rng), angle(rng), angle(rng));
    const TPoint3D p{coord(rng), coord(rng), depth(rng)};
    XLONG sx, sy;
    const glm::dvec4 eye =
        Rotation(-Quantised(camera.rotX), -Quantised(camera.rotY), -Quantised(camera.rotZ)) *
        glm::dvec4(p.x - camera.x, p.y - camera.y, p.z - camera.z, 1);
    if (eye.z <= NEAR_Z_3D) {
      EXPECT_EQ(camera.Project(p, sx, sy), 0);
      continue;
    }
    ASSERT_EQ(camera.Project(p, sx, sy), 1);
    // GL looks down -z with y up on the window: the point goes in as (X, -Y, -Z).
    const glm::dvec3 w = glm::project(glm::dvec3(eye.x, -eye.y, -eye.z), glm::dmat4(1.0),
                                      projection, viewport);
    ASSERT_NEAR(sx, 2 * w.x, 1.0001) << n;
    ASSERT_NEAR(sy, 2 * (600 - w.y), 1.0001) << n;
    projected++;
  }
  EXPECT_GT(projected, 1500);
}

TEST_F(View3DTest, BehindTheCameraAndFarOffPoints) {
  Open(800, 600, 16);
  xInit3DView(36.4, 27.0);
  XLONG sx = 7, sy = 7;
  for (double z : {0.0, -5.0, 0.001, double(NAN)}) {
    EXPECT_EQ(xProject3D({1, 1, z}, sx, sy), 0) << z;
    EXPECT_EQ(sx, 7);
  }
  // Just in front of the eye a point lands far off: held at 2^30, never wrapped.
  ASSERT_EQ(xProject3D({1e6, -1e6, 0.0011}, sx, sy), 1);
  EXPECT_EQ(sx, 1073741824);
  EXPECT_EQ(sy, -1073741824);
}
