#pragma once

// How a window arranges the outline. A document saves the style as an int
// option whose low bit is the chart; the view never reads other bits.
enum class LayoutStyle { List, Chart };

constexpr LayoutStyle LayoutStyleFromOption(int nOption)
{
    return (nOption & 1) != 0 ? LayoutStyle::Chart : LayoutStyle::List;
}

constexpr int LayoutOptionOf(LayoutStyle style)
{
    return style == LayoutStyle::Chart ? 1 : 0;
}
