/*
 * Finds export columns by a linear search on type, where find_column reports a missing one as
 * no_column and index_of turns that into an exception.
 */
#include "output/output_options.h"

#include <stdexcept>
#include <string>

void OutputOptions::add_or_update_column(const Column& column) {
    if (column_exist(column.type))
        update_column(column, find_column(column.type));
    else
        order.push_back(column);
}

// A column of another type may duplicate one elsewhere; find_column then sees only the first.
void OutputOptions::update_column(const Column& column, unsigned short index) {
    if (index >= order.size())
        throw std::out_of_range("no export column at index " + std::to_string(index));
    order[index] = column;
}

// Later columns shift down, so indexes found earlier go stale.
void OutputOptions::remove_column(unsigned short index) {
    if (index >= order.size())
        throw std::out_of_range("no export column at index " + std::to_string(index));
    order.erase(order.begin() + index);
}

// index_of throws before erase runs, so a missing type changes nothing.
void OutputOptions::remove_column(ColumnType t) {
    order.erase(order.begin() + index_of(t));
}

unsigned short OutputOptions::find_column(ColumnType t) const {
    for (unsigned short i = 0; i < order.size(); ++i) {
        if (order[i].type == t)
            return i;
    }
    return no_column;
}

bool OutputOptions::column_exist(ColumnType t) const {
    return find_column(t) != no_column;
}

// Adding or removing columns can invalidate the reference.
Column& OutputOptions::get_column(ColumnType t) {
    return order[index_of(t)];
}

unsigned short OutputOptions::index_of(ColumnType t) const {
    const unsigned short index = find_column(t);
    if (index == no_column)
        throw std::out_of_range("no export column of type " +
                                std::to_string(static_cast<std::int32_t>(t)));
    return index;
}
