// The table view: rows stacked at the row height, cells handed back for reuse on reload.
#include "ui/TableView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reports one row per entry in texts, and counts how many cells the table handed back for reuse
// rather than being made afresh.
class Rows final : public TableViewDataSource {
public:
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t) override { return static_cast<int64_t>(texts.size()); }
    LMRef<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override
    {
        // A non-null cell was queued by the table under "row". Otherwise a Subtitle cell is made,
        // because the Default style has no detail label to set (see the second test).
        LMRef<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("row");
        if (cell)
            ++reused;
        else
            cell = TableViewCell::cellWithStyle(TableViewCellStyle::Subtitle, "row");
        // texts.at throws for a row past the vector, so the table may only ask for rows below the
        // count it was given.
        cell->detailTextLabel()->setText(texts.at(static_cast<size_t>(indexPath.row)));
        return cell;
    }

    std::vector<std::string> texts;
    int reused = 0;
};

TEST(TableViewTest, RowsStackAtTheRowHeightAndReloadReusesCells)
{
    LMRef<TableView> table = TableView::tableViewWithFrame({{0, 0}, {300, 200}});
    Rows rows;
    rows.texts = {"a", "b"};
    table->setDataSource(&rows);
    table->reloadData();
    ASSERT_EQ(table->numberOfRows(), 2);
    TableViewCell* second = table->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(second, nullptr);
    // With rows 44 points high, row 1 starts at y = 1 × 44 = 44 and spans the table's full
    // 300-point width.
    EXPECT_EQ(second->frame(), (Rect{{0, 44}, {300, 44}}));
    EXPECT_EQ(second->superview(), table.get());
    // Row 2 lies past the end, row -1 is negative and section 1 does not exist; each of them
    // yields nullptr.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, -1}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0}), nullptr);

    rows.texts = {"c"};
    table->reloadData();
    // The second reload needs one cell, and it takes one of the two cells the first load made.
    EXPECT_EQ(rows.reused, 1);
    ASSERT_EQ(table->numberOfRows(), 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->detailTextLabel()->text(), "c");
    EXPECT_EQ(table->subviews().size(), 1u) << "cells of the old rows leave the table";
    // The second old cell stays queued: one dequeue takes it and the next finds the queue empty.
    EXPECT_NE(table->dequeueReusableCellWithIdentifier("row"), nullptr) << "the unused one waits";
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("row"), nullptr);
}

TEST(TableViewTest, OnlyTheDefaultStyleHasNoDetailText)
{
    EXPECT_EQ(TableViewCell::cellWithStyle(TableViewCellStyle::Default, "x")->detailTextLabel(), nullptr);
    LMRef<TableViewCell> subtitle = TableViewCell::cellWithStyle(TableViewCellStyle::Subtitle, "x");
    ASSERT_NE(subtitle->detailTextLabel(), nullptr);
    subtitle->layoutSubviews();
    EXPECT_GT(subtitle->detailTextLabel()->frame().origin.y, subtitle->textLabel()->frame().origin.y)
        << "the subtitle sits under the main text";
}

} // namespace
