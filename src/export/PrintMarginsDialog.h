// The "页边距" dialog of the report preview: the seven print margins of a grid, in 0.1 mm.
#pragma once

#include "ReportGrid.h"

#include <QDialog>

#include <array>

class QSpinBox;

class PrintMarginsDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaximum = 1000;

    explicit PrintMarginsDialog(const ReportGrid::PrintMargins& margins, QWidget* parent = nullptr);

    ReportGrid::PrintMargins margins() const;

    // Modal; writes the values into the grid only when the user presses OK.
    static bool edit(ReportGrid& grid, QWidget* parent);

private:
    std::array<QSpinBox*, 7> boxes_{};
};
