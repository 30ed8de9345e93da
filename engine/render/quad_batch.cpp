#include "engine/render/quad_batch.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "engine/render/draw_counter.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"
#include "engine/render/matrix_stack.h"

namespace engine {

namespace {

// 16-bit indices reach 65,536 vertices per draw.
constexpr size_t kMaxVertices = 65536;

struct Batch {
    GLProgram* program = nullptr;
    GLuint texture = 0;
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;
    std::vector<V3F_C4B_T2F> vertices;  // in clip space
    std::vector<GLushort> indices;      // triangles
    bool quadsOnly = true;              // indices are the quad pattern from vertex 0
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;      // this batch's own triangles (strips among the quads)
    GLuint quadIndexBuffer = 0;  // 4k + {0, 1, 2, 2, 1, 3} for every quad k, made once
    size_t vertexCapacity = 0;   // bytes the buffers hold
    size_t indexCapacity = 0;
    size_t quadIndexQuads = 0;  // quads the pattern covers
    bool flushing = false;
    bool enabled = true;
};

Batch& batch() {
    static Batch b;
    return b;
}

const Mat4 kIdentity;

V3F_C4B_T2F toClip(const Mat4& m, const V3F_C4B_T2F& v) {
    // What the vertex shader does with u_MVPMatrix; under an orthographic
    // projection of an affine model-view w stays 1.
    const float x = v.vertices.x;
    const float y = v.vertices.y;
    const float z = v.vertices.z;
    V3F_C4B_T2F out = v;
    out.vertices.x = m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12];
    out.vertices.y = m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13];
    out.vertices.z = m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14];
    return out;
}

// Wholly beyond one edge of the target: GL would clip every fragment away.
bool outside(const V3F_C4B_T2F* v, size_t n) {
    bool left = true, right = true, below = true, above = true;
    for (size_t i = 0; i < n; ++i) {
        left = left && v[i].vertices.x < -1.f;
        right = right && v[i].vertices.x > 1.f;
        below = below && v[i].vertices.y < -1.f;
        above = above && v[i].vertices.y > 1.f;
    }
    return left || right || below || above;
}

// Starts a new batch when the state differs or the vertices would not fit.
void prepare(GLProgram* program, GLuint texture, GLenum src, GLenum dst, size_t vertices) {
    Batch& b = batch();
    if (!b.vertices.empty() && (b.program != program || b.texture != texture || b.src != src ||
                                b.dst != dst || b.vertices.size() + vertices > kMaxVertices)) {
        flushQuadBatch();
    }
    if (b.vertices.empty()) {
        program->retain();  // a program dropped from its cache mid-frame still draws
        b.program = program;
        b.texture = texture;
        b.src = src;
        b.dst = dst;
    }
}

bool batchable(GLProgram* program) {
    return program && program->getMVPLocation() >= 0;
}

// Puts bytes into a buffer that keeps its storage between flushes: only
// the used part is written, and the store grows (orphaned, never shrunk)
// when a batch needs more, so a frame of batches reallocates nothing.
void upload(GLenum target, GLuint& buffer, size_t& capacity, const void* data, size_t bytes) {
    if (!buffer) {
        glGenBuffers(1, &buffer);
        capacity = 0;
    }
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Binds the fixed quad index pattern, made longer when a batch has more quads
// than it covers; batches of quads alone (nearly all) send no indices.
void bindQuadIndices(size_t quads) {
    Batch& b = batch();
    if (!b.quadIndexBuffer) {
        glGenBuffers(1, &b.quadIndexBuffer);
        b.quadIndexQuads = 0;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.quadIndexBuffer);
    if (quads <= b.quadIndexQuads) {
        return;
    }
    const size_t n = std::min(kMaxVertices / 4, std::max(quads, b.quadIndexQuads * 2));
    std::vector<GLushort> pattern;
    pattern.reserve(n * 6);
    for (size_t k = 0; k < n; ++k) {
        const auto v = static_cast<GLushort>(k * 4);
        for (GLushort d : {0, 1, 2, 2, 1, 3}) {
            pattern.push_back(static_cast<GLushort>(v + d));
        }
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(pattern.size() * sizeof(GLushort)), pattern.data(),
                 GL_STATIC_DRAW);
    b.quadIndexQuads = n;
}

}  // namespace

bool hasQueuedQuads() {
    return !batch().vertices.empty();
}

void forgetQuadBatch() {
    Batch& b = batch();
    b.vertices.clear();
    b.indices.clear();
    b.quadsOnly = true;
    if (b.program) {
        b.program->release();
        b.program = nullptr;
    }
    b.vertexBuffer = 0;
    b.indexBuffer = 0;
    b.quadIndexBuffer = 0;
    b.vertexCapacity = 0;
    b.indexCapacity = 0;
    b.quadIndexQuads = 0;
}

void setQuadBatching(bool on) {
    flushQuadBatch();
    batch().enabled = on;
}

bool isQuadBatching() {
    return batch().enabled;
}

void flushQuadBatch() {
    Batch& b = batch();
    if (b.vertices.empty() || b.flushing) {
        return;
    }
    b.flushing = true;
    b.program->use();
    b.program->setUniformLocationWithMatrix4fv(b.program->getMVPLocation(), kIdentity.m);
    gl::blendFunc(b.src, b.dst);
    gl::bindTexture2D(b.texture);
    gl::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    upload(GL_ARRAY_BUFFER, b.vertexBuffer, b.vertexCapacity, b.vertices.data(),
           b.vertices.size() * sizeof(V3F_C4B_T2F));
    if (b.quadsOnly) {
        bindQuadIndices(b.vertices.size() / 4);
    } else {
        upload(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer, b.indexCapacity, b.indices.data(),
               b.indices.size() * sizeof(GLushort));
    }
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(VERTEX_ATTRIB_TEX_COORDS, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_SHORT,
                   nullptr);
    // Everything else draws from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    addDrawnBatches(1);
    b.vertices.clear();
    b.indices.clear();
    b.quadsOnly = true;
    b.program->release();
    b.program = nullptr;
    b.flushing = false;
}

bool queueQuad(GLProgram* program, GLuint texture, GLenum blendSrc, GLenum blendDst,
               const Mat4& modelView, const V3F_C4B_T2F_Quad& quad) {
    if (!batchable(program)) {
        return false;
    }
    const Mat4 mvp = projectionStack().top() * modelView;
    const V3F_C4B_T2F corners[4] = {toClip(mvp, quad.tl), toClip(mvp, quad.bl),
                                    toClip(mvp, quad.tr), toClip(mvp, quad.br)};
    if (outside(corners, 4)) {
        return true;
    }
    const Vec2 around[4] = {{corners[0].vertices.x, corners[0].vertices.y},
                            {corners[1].vertices.x, corners[1].vertices.y},
                            {corners[3].vertices.x, corners[3].vertices.y},
                            {corners[2].vertices.x, corners[2].vertices.y}};
    addFillOfClipQuad(around);
    prepare(program, texture, blendSrc, blendDst, 4);
    Batch& b = batch();
    const auto v = static_cast<GLushort>(b.vertices.size());
    // The triangles of the strip tl, bl, tr, br: the same diagonal.
    const GLushort triangles[6] = {v,
                                   static_cast<GLushort>(v + 1),
                                   static_cast<GLushort>(v + 2),
                                   static_cast<GLushort>(v + 2),
                                   static_cast<GLushort>(v + 1),
                                   static_cast<GLushort>(v + 3)};
    b.vertices.insert(b.vertices.end(), std::begin(corners), std::end(corners));
    b.indices.insert(b.indices.end(), std::begin(triangles), std::end(triangles));
    return true;
}

bool queueStrip(GLProgram* program, GLuint texture, GLenum blendSrc, GLenum blendDst,
                const Mat4& modelView, const V3F_C4B_T2F* vertices, size_t vertexCount,
                const GLushort* strip, size_t indexCount) {
    if (!batchable(program) || vertexCount == 0 || vertexCount > kMaxVertices) {
        return false;
    }
    const Mat4 mvp = projectionStack().top() * modelView;
    // Kept between calls: a strip every frame should not cost an allocation.
    static std::vector<V3F_C4B_T2F> clip;
    clip.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        clip[i] = toClip(mvp, vertices[i]);
    }
    if (outside(clip.data(), vertexCount)) {
        return true;
    }
    prepare(program, texture, blendSrc, blendDst, vertexCount);
    Batch& b = batch();
    b.quadsOnly = false;
    const size_t base = b.vertices.size();
    b.vertices.insert(b.vertices.end(), clip.begin(),
                      clip.begin() + static_cast<std::ptrdiff_t>(vertexCount));
    // Triangle i of a strip is (i, i + 1, i + 2); the repeated indices that
    // stitch a strip together make triangles without area, left out.
    for (size_t i = 0; i + 2 < indexCount; ++i) {
        const GLushort a = strip[i], c = strip[i + 1], d = strip[i + 2];
        if (a == c || c == d || a == d || a >= vertexCount || c >= vertexCount ||
            d >= vertexCount) {
            continue;
        }
        for (GLushort k : {a, c, d}) {
            b.indices.push_back(static_cast<GLushort>(base + k));
        }
        auto at = [&](GLushort k) { return Vec2(clip[k].vertices.x, clip[k].vertices.y); };
        const Vec2 triangle[4] = {at(a), at(c), at(d), at(d)};
        addFillOfClipQuad(triangle);
    }
    return true;
}

}  // namespace engine
