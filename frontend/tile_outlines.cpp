// The outlines of one tile around its centre, at board scale and at tray scale.
// The angles are stepped in double and converted to float before sin and cos, so
// every client draws and hit-tests the same vertices.
#include "frontend/renderarea.h"

#include <cmath>

namespace {

struct TileOutlines {
    QPolygonF* hexagon;
    QPolygonF* square;
    QPolygonF* triangle_up;
    QPolygonF* triangle_down;
};

QPointF Vertex(float radius, float angle)
{
    return QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

// Angles from 2 * pi * start_fraction in steps of step. The running angle stays in
// double; only the value handed to sin and cos is single precision.
void Stepped_angles(float pi, double start_fraction, double step, int count, float* angles)
{
    double angle = 2.0 * double(pi) * start_fraction;
    for (int i = 0; i < count; ++i) {
        angles[i] = float(angle);
        angle += step;
    }
}

void Define_outlines(const TileOutlines& outlines, float radius, float pi)
{
    const double sixth = 2.0 * double(pi) / 6.0;
    float angles[6];

    outlines.hexagon->clear();
    Stepped_angles(pi, -0.25, sixth, 6, angles);
    for (float a : angles)
        *outlines.hexagon << Vertex(radius, a);

    // The triangles take every second angle of a six-step sequence.
    outlines.triangle_up->clear();
    for (int i = 0; i < 6; i += 2)
        *outlines.triangle_up << Vertex(radius, angles[i]);

    outlines.triangle_down->clear();
    Stepped_angles(pi, 0.58333, sixth, 6, angles);
    for (int i = 0; i < 6; i += 2)
        *outlines.triangle_down << Vertex(radius, angles[i]);

    outlines.square->clear();
    Stepped_angles(pi, -0.375, 2.0 * double(pi) * 0.25, 4, angles);
    for (int i = 0; i < 4; ++i)
        *outlines.square << Vertex(radius, angles[i]);
}

}  // namespace

void RenderArea::Define_board_tile_polygons()
{
    Define_outlines({&board_hexagon, &board_square, &board_triangle_up, &board_triangle_down},
                    board_tile_radius, pi);
}

void RenderArea::Define_piece_tile_polygons()
{
    Define_outlines({&piece_hexagon, &piece_square, &piece_triangle_up, &piece_triangle_down},
                    piece_tile_radius, pi);
}
