#pragma once
// A list of rows in one section, filled by a data source: each row is a cell that the data source
// makes or takes back from the reuse queue. Rows stack from the top at one row height.

#include "Label.h"
#include "View.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct IndexPath {
    int64_t section = 0;
    int64_t row = 0;
};

// The platform's numbering.
enum class TableViewCellStyle : int64_t { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType : int64_t { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };

// One row: a main text and, in the styles that have one, a detail text.
class TableViewCell : public View {
public:
    static LMRef<TableViewCell> cellWithStyle(TableViewCellStyle style, const std::string& reuseIdentifier);

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    Label* textLabel() const { return textLabel_.get(); }
    // Null in the default style, which has no detail text.
    Label* detailTextLabel() const { return detailTextLabel_.get(); }
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type) { accessoryType_ = type; }

    // The subtitle style puts the detail under the main text; the others share one line.
    void layoutSubviews() override;

    static constexpr double kTextInset = 10;
    static constexpr double kDetailFontSize = 14;

protected:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
        : style_(style), reuseIdentifier_(std::move(reuseIdentifier))
    {
    }
    bool initWithFrame(const Rect& frame) override;

private:
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    LMRef<Label> textLabel_;
    LMRef<Label> detailTextLabel_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
};

class TableView;

// Not retained by the table.
class TableViewDataSource {
public:
    virtual int64_t tableViewNumberOfRowsInSection(TableView&, int64_t section) = 0;
    virtual LMRef<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath& indexPath) = 0;

protected:
    ~TableViewDataSource() = default;
};

class TableView : public View {
public:
    static LMRef<TableView> tableViewWithFrame(const Rect& frame);

    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }

    // Asks the data source for every row again; the cells shown so far wait in the reuse queue.
    void reloadData();
    // A queued cell of that identifier, taken off the queue; null when none waits.
    LMRef<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell shown in that row; null outside the rows.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    int64_t numberOfRows() const { return static_cast<int64_t>(cells_.size()); }

    static constexpr double kDefaultRowHeight = 44;

protected:
    TableView() = default;

private:
    TableViewDataSource* dataSource_ = nullptr;
    double rowHeight_ = kDefaultRowHeight;
    std::vector<LMRef<TableViewCell>> cells_;
    std::multimap<std::string, LMRef<TableViewCell>> reuseQueue_;
};
