// What the product editor is opened for. The mode travels as this value; the caption the
// window shows is derived from it, so the two can never disagree.
#pragma once

#include "Gbk.h"

#include <string>

enum class EditorMode { NewMode, ModifyMode };

// GBK window caption: "新建商品" or "修改商品信息".
inline std::string editorCaption(EditorMode mode)
{
    return gbk(mode == EditorMode::NewMode ? "新建商品" : "修改商品信息");
}
