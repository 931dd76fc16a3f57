// The board designer's controls: they edit the working board definition and grow
// it again. Designer mode is switched off, so they are built but never shown.
#include "frontend/mainwindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "frontend/renderarea.h"

namespace {

// The buddy receives focus when the label's mnemonic is used, as with Alt+S for "&Shape:". Labels
// without an ampersand have no shortcut.
QLabel* Create_buddy_label(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// The range always starts at 0. With wrapping, stepping past an end jumps to the other end, so
// stepping up from 1000 tiles gives 0.
QSpinBox* Create_spin(int maximum, bool wrapping)
{
    auto* spin = new QSpinBox;
    spin->setRange(0, maximum);
    spin->setWrapping(wrapping);
    return spin;
}

}  // namespace

// All these widgets are created without a parent. Only Lay_out_central_widget puts them into the
// grid, and it needs them to exist, including the two info labels in debug mode. So this must run
// before it, and Delete_designer_controls must free them.
void MainWindow::Create_designer_controls()
{
    shape_combo = new QComboBox;
    // The item data holds the shape constant that shape_changed writes into the board.
    shape_combo->addItem(tr("Hex"), int(SHAPE_HEX));
    shape_combo->addItem(tr("Quad"), int(SHAPE_QUAD));
    shape_combo->addItem(tr("Tri"), int(SHAPE_TRI));
    shape_label = Create_buddy_label(tr("&Shape:"), shape_combo);
    connect(shape_combo, &QComboBox::activated, this, &MainWindow::shape_changed);

    tiling_size_spin = Create_spin(10, false);
    tiling_size_label = Create_buddy_label(tr("Tiling size:"), tiling_size_spin);
    // valueChanged fires on programmatic setValue as well as on user edits, and each change
    // redefines the board.
    connect(tiling_size_spin, &QSpinBox::valueChanged, this, &MainWindow::tiling_size_Changed);

    tiles_count_spin = Create_spin(1000, true);
    tiles_count_label = Create_buddy_label(tr("Tiles count:"), tiles_count_spin);
    connect(tiles_count_spin, &QSpinBox::valueChanged, this, &MainWindow::tiles_count_Changed);

    tiles_omit_max_steps_spin = Create_spin(20, true);
    tiles_omit_max_steps_label =
        Create_buddy_label(tr("Tiling max steps from center:"), tiles_omit_max_steps_spin);
    connect(tiles_omit_max_steps_spin, &QSpinBox::valueChanged, this,
            &MainWindow::tiles_omit_max_steps_Changed);

    // The distance spin has one decimal, a step of 1.0 and a range of 0 to 1200, and it wraps like
    // the integer spins.
    tiles_omit_max_distance_spin = new QDoubleSpinBox;
    tiles_omit_max_distance_spin->setRange(0.0, 1200.0);
    tiles_omit_max_distance_spin->setDecimals(1);
    tiles_omit_max_distance_spin->setSingleStep(1.0);
    tiles_omit_max_distance_spin->setWrapping(true);
    tiles_omit_max_distance_label =
        Create_buddy_label(tr("Tiling max distance from center:"), tiles_omit_max_distance_spin);
    connect(tiles_omit_max_distance_spin, &QDoubleSpinBox::valueChanged, this,
            &MainWindow::tiles_omit_max_distance_Changed);

    make_border_button = new QPushButton(QStringLiteral("Make border"));
    connect(make_border_button, &QPushButton::clicked, this, &MainWindow::Make_border_neutral);

    hover_info_label = new QLabel(tr("Mouse over tile ID"));
    loop_info_label = new QLabel(tr("Loop path tile IDs"));
    // With word wrap, a long list of loop tile IDs breaks over several lines instead of widening
    // the grid column.
    loop_info_label->setWordWrap(true);
}

// Deleting a widget that is laid out also removes it from its parent. This runs before the central
// widget is deleted, so none of these is deleted twice.
void MainWindow::Delete_designer_controls()
{
    delete shape_label;
    delete shape_combo;
    delete tiling_size_label;
    delete tiling_size_spin;
    delete tiles_count_label;
    delete tiles_count_spin;
    delete tiles_omit_max_steps_label;
    delete tiles_omit_max_steps_spin;
    delete tiles_omit_max_distance_label;
    delete tiles_omit_max_distance_spin;
    delete make_border_button;
    delete hover_info_label;
    delete loop_info_label;
}

// This is connected to Working_board_replaced. setValue emits only when the value differs, so a
// board whose values already match the controls triggers no redefinition.
void MainWindow::Set_controls(BoardPiecesSpec* definition)
{
    if (!render_area->designer_mode)
        return;
    // Each spin runs its slot when its value changes; the combo's row does not,
    // since shape_changed follows only the user's choice.
    tiling_size_spin->setValue(definition->tiling_size);
    tiles_count_spin->setValue(definition->tiles_count);
    tiles_omit_max_steps_spin->setValue(definition->tiles_omit_max_steps);
    tiles_omit_max_distance_spin->setValue(definition->tiles_omit_max_distance);
    // A shape outside the three known constants leaves the combo's current row unchanged.
    switch (definition->shape) {
    case SHAPE_HEX: shape_combo->setCurrentIndex(0); break;
    case SHAPE_QUAD: shape_combo->setCurrentIndex(1); break;
    case SHAPE_TRI: shape_combo->setCurrentIndex(2); break;
    default: break;
    }
}

void MainWindow::shape_changed(int row)
{
    // Row 1, for example, holds SHAPE_QUAD; Define_document then rebuilds the board from the
    // edited definition.
    render_area->current_board->shape = shape_combo->itemData(row).toInt();
    render_area->Define_document();
}

void MainWindow::tiles_count_Changed(int value)
{
    render_area->current_board->tiles_count = value;
    render_area->Define_document();
}

void MainWindow::tiling_size_Changed(int value)
{
    render_area->current_board->tiling_size = value;
    render_area->Define_document();
}

// The omission limits keep the tiling as it is and do not call Define_document. They recompute
// which tiles are omitted, their owners and whether the perimeter is neutral, then update
// schedules a repaint.
void MainWindow::tiles_omit_max_steps_Changed(int value)
{
    render_area->current_board->tiles_omit_max_steps = value;
    render_area->Determine_tiles_omitted_by_distance();
    render_area->Set_board_tile_owners();
    render_area->Determine_if_tiling_perimeter_is_neutral();
    render_area->update();
}

void MainWindow::tiles_omit_max_distance_Changed(double value)
{
    // The spin's double value is narrowed to float; one decimal, such as 12.5, fits.
    render_area->current_board->tiles_omit_max_distance = float(value);
    render_area->Determine_tiles_omitted_by_distance();
    render_area->Set_board_tile_owners();
    render_area->Determine_if_tiling_perimeter_is_neutral();
    render_area->update();
}

void MainWindow::Make_border_neutral()
{
    render_area->Set_border_neutral();
}
