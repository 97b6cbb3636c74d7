#pragma once

namespace kvm {

// Makes the face names the windows ask for ("宋体", "黑体", "微软雅黑") draw
// with the CJK fonts installed here.
void mapChineseFontFaces();

}  // namespace kvm
