/*
 * Guards the bottom matrix on pop and hands out the two shared stacks, each created on first use.
 */
#include "engine/render/matrix_stack.h"

namespace engine {

void MatrixStack::pop() {
    if (stack_.size() > 1) {
        stack_.pop_back();
    } else {
        stack_.back() = Mat4::identity();
    }
}

MatrixStack& matrixStack(MatrixMode mode) {
    static MatrixStack projection;
    static MatrixStack modelView;
    return mode == MatrixMode::PROJECTION ? projection : modelView;
}

}  // namespace engine
