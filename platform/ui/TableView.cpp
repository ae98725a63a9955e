/*
 * Builds table cells and their labels, lays the labels out by style, and fills a table from its
 * data source. reloadData first parks every shown cell in the reuse queue under its identifier. It
 * then asks the data source for the row count and for one cell per row of section 0; meanwhile
 * dequeueReusableCellWithIdentifier hands parked cells back, one per call. The cells made are kept
 * in cells_, which the row lookups read.
 */
#include "TableView.h"

#include "Log.h"

LMRef<TableViewCell> TableViewCell::cellWithStyle(TableViewCellStyle style, const std::string& reuseIdentifier)
{
    return lmInit(new TableViewCell(style, reuseIdentifier),
                  [](TableViewCell& cell) { return cell.initWithFrame({{0, 0}, {320, TableView::kDefaultRowHeight}}); });
}

bool TableViewCell::initWithFrame(const Rect& frame)
{
    if (!View::initWithFrame(frame))
        return false;
    setBackgroundColor(Color::white());
    textLabel_ = Label::label();
    addSubview(textLabel_.get());
    // Only the non-default styles get a detail label, so layoutSubviews reads a null
    // detailTextLabel_ as the default style.
    if (style_ != TableViewCellStyle::Default) {
        detailTextLabel_ = Label::label();
        detailTextLabel_->setFontWithName(Label::kDefaultFontName, kDetailFontSize);
        detailTextLabel_->setTextColor(ColorMake(0.5, 0.5, 0.5));
        addSubview(detailTextLabel_.get());
    }
    setNeedsLayout();
    return true;
}

void TableViewCell::layoutSubviews()
{
    const Rect inner{{kTextInset, 0}, {bounds().size.width - 2 * kTextInset, bounds().size.height}};
    if (!detailTextLabel_) {
        textLabel_->setFrame(inner);
        return;
    }
    if (style_ == TableViewCellStyle::Subtitle) {
        const double half = inner.size.height / 2;
        textLabel_->setFrame({inner.origin, {inner.size.width, half}});
        detailTextLabel_->setFrame({{inner.origin.x, half}, {inner.size.width, half}});
        return;
    }
    // Value styles split the inset width: a 320-wide cell has an inner width of 300, giving two
    // 150-wide labels side by side.
    const double half = inner.size.width / 2;
    textLabel_->setFrame({inner.origin, {half, inner.size.height}});
    detailTextLabel_->setFrame({{inner.origin.x + half, 0}, {half, inner.size.height}});
}

LMRef<TableView> TableView::tableViewWithFrame(const Rect& frame)
{
    return lmInit(new TableView, [&](TableView& table) { return table.initWithFrame(frame); });
}

void TableView::reloadData()
{
    for (LMRef<TableViewCell>& cell : cells_) {
        cell->removeFromSuperview();
        // The multimap keeps several cells under one identifier; the moved-from entries of cells_
        // are cleared right after the loop.
        reuseQueue_.emplace(cell->reuseIdentifier(), std::move(cell));
    }
    cells_.clear();
    if (!dataSource_)
        return;
    const int64_t rows = dataSource_->tableViewNumberOfRowsInSection(*this, 0);
    for (int64_t row = 0; row < rows; ++row) {
        LMRef<TableViewCell> cell = dataSource_->tableViewCellForRowAtIndexPath(*this, {0, row});
        if (!cell) {
            lmLog("TableView: the data source made no cell for row %lld", static_cast<long long>(row));
            continue;
        }
        // Rows stack by index: at height 44, row 3 sits at y 132, as wide as the table.
        cell->setFrame({{0, static_cast<double>(row) * rowHeight_}, {bounds().size.width, rowHeight_}});
        addSubview(cell.get());
        cells_.push_back(std::move(cell));
    }
}

LMRef<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto found = reuseQueue_.find(identifier);
    if (found == reuseQueue_.end())
        return nullptr;
    // Moved out before the entry is erased, so the caller gets the queue's reference.
    LMRef<TableViewCell> cell = std::move(found->second);
    reuseQueue_.erase(found);
    return cell;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= numberOfRows())
        return nullptr;
    return cells_[static_cast<size_t>(indexPath.row)].get();
}
