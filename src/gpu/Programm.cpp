/*
 * Turns embedded kernel entries into linked GL programs. stufeUebersetzen joins a stage header,
 * the prelude and the entry's text into one shader object; bauen calls it, links the result and,
 * for compute, reads back the group size and a uniform location. Failures travel as text in
 * `fehler`, with the driver's line numbers mapped back to .glsl files. A fragment entry is linked
 * with a vertex shader that stays the caller's: it is detached after linking but not deleted here,
 * so one can serve many programs.
 */
#include "Programm.h"

#include <epoxy/gl.h>

#include <cctype>
#include <utility>

#include "gpu_shader.h"

namespace {

// "0:100012(5): error: ..." (Mesa): line n of file k is numbered
// k * 100000 + n (Mesa ignores the string number of "#line"); give the line
// its file, so the message points at the .glsl file and line.
std::string dateienBenennen(const std::string& log, const Shadereinstieg& e) {
    std::string aus;
    size_t anfang = 0;
    while (anfang < log.size()) {
        size_t ende = log.find('\n', anfang);
        if (ende == std::string::npos) ende = log.size();
        std::string zeile = log.substr(anfang, ende - anfang);
        // i stops behind the leading digits, j behind the digits after the colon. For
        // "0:100012(5): error" that is i = 1 and j = 8, so nummer = 100012, k = 1 and the line
        // becomes "<dateien[1]>:12(5): error".
        size_t i = 0;
        while (i < zeile.size() && std::isdigit(static_cast<unsigned char>(zeile[i]))) ++i;
        size_t j = i + 1;
        while (j < zeile.size() && std::isdigit(static_cast<unsigned char>(zeile[j]))) ++j;
        // At most 11 digits are converted, so std::stoul cannot throw for overflow with a 64-bit
        // unsigned long. Lines of another shape pass through unchanged, as do those whose k has no
        // entry in `dateien`.
        if (i > 0 && i < zeile.size() && zeile[i] == ':' && j > i + 1 && j - i - 1 < 12) {
            const unsigned long nummer = std::stoul(zeile.substr(i + 1, j - i - 1));
            const unsigned long k = nummer / 100000;
            if (k < e.dateien.size())
                zeile = std::string(e.dateien[k]) + ":" + std::to_string(nummer % 100000) + zeile.substr(j);
        }
        if (!zeile.empty()) {
            if (!aus.empty()) aus += '\n';
            aus += zeile;
        }
        // Steps over the newline; behind a last line without one, anfang lands at size + 1 and the
        // loop ends.
        anfang = ende + 1;
    }
    return aus;
}

// The compiler's or linker's message of a shader or program object.
std::string protokoll(GLuint id, bool programm) {
    GLint n = 0;
    if (programm)
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &n);
    else
        glGetShaderiv(id, GL_INFO_LOG_LENGTH, &n);
    // GL's length counts the closing null character, so the text is cut at the first one below.
    // With no log at all the one-byte buffer keeps data() valid and the result is empty.
    std::string log(static_cast<size_t>(n > 0 ? n : 1), '\0');
    if (programm)
        glGetProgramInfoLog(id, n, nullptr, log.data());
    else
        glGetShaderInfoLog(id, n, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

const char* stufenKopf(Stufe s) {
    switch (s) {
    case Stufe::fragment: return "#version 430 core\n#define VINDORA_FRAGMENT 1\n#line 1 0\n";
    case Stufe::compute: return "#version 430 core\n#define VINDORA_COMPUTE 1\n#line 1 0\n";
    case Stufe::vertex: return "#version 430 core\n#define VINDORA_VERTEX 1\n#line 1 0\n";
    }
    return "";
}

GLenum glStufe(Stufe s) {
    switch (s) {
    case Stufe::fragment: return GL_FRAGMENT_SHADER;
    case Stufe::compute: return GL_COMPUTE_SHADER;
    case Stufe::vertex: return GL_VERTEX_SHADER;
    }
    return GL_FRAGMENT_SHADER;
}

}  // namespace

Programm::~Programm() {
    if (id_) glDeleteProgram(id_);
}

// The source is left with id 0, so its destructor deletes nothing and the program has one owner.
Programm::Programm(Programm&& p) noexcept
    : id_(std::exchange(p.id_, 0)), stufe_(p.stufe_), gruppe_(p.gruppe_), gitterOrt_(p.gitterOrt_) {}

Programm& Programm::operator=(Programm&& p) noexcept {
    if (this != &p) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(p.id_, 0);
        stufe_ = p.stufe_;
        gruppe_ = p.gruppe_;
        gitterOrt_ = p.gitterOrt_;
    }
    return *this;
}

uint32_t Programm::stufeUebersetzen(const Shadereinstieg& e, std::string& fehler) {
    // The lengths are passed along because a string_view need not end in a null character. The
    // "\n" piece keeps the entry's first line apart from the prelude's last, since a directive
    // such as "#line" must start its own line.
    const std::string_view teile[] = {stufenKopf(e.stufe), shader::gpu::vorspann, "\n", e.text};
    const GLchar* texte[4];
    GLint laengen[4];
    for (int i = 0; i < 4; ++i) {
        texte[i] = teile[i].data();
        laengen[i] = static_cast<GLint>(teile[i].size());
    }
    const GLuint s = glCreateShader(glStufe(e.stufe));
    if (!s) {
        fehler = "no shader object";
        return 0;
    }
    glShaderSource(s, 4, texte, laengen);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        fehler = std::string(e.name) + ": " + dateienBenennen(protokoll(s, false), e);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

Programm Programm::bauen(const Shadereinstieg& e, uint32_t vertex, std::string& fehler) {
    Programm p;
    if (e.stufe == Stufe::vertex) {
        fehler = std::string(e.name) + ": a vertex stage is no program of its own";
        return p;
    }
    // Both stage checks come before anything is compiled, so these returns have no GL object to
    // release.
    if (e.stufe == Stufe::fragment && !vertex) {
        fehler = std::string(e.name) + ": no vertex stage";
        return p;
    }
    const GLuint s = stufeUebersetzen(e, fehler);
    if (!s) return p;
    const GLuint id = glCreateProgram();
    glAttachShader(id, s);
    if (e.stufe == Stufe::fragment) glAttachShader(id, vertex);
    glLinkProgram(id);
    // A shader marked for deletion lives on while it is attached, so it is detached first. This
    // happens before the link status is read, so success and failure release it alike.
    glDetachShader(id, s);
    if (e.stufe == Stufe::fragment) glDetachShader(id, vertex);
    glDeleteShader(s);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        fehler = std::string(e.name) + ": " + dateienBenennen(protokoll(id, true), e);
        glDeleteProgram(id);
        return p;
    }
    p.id_ = id;
    p.stufe_ = e.stufe;
    if (e.stufe == Stufe::compute) {
        // The group size can be queried only from a successfully linked compute program, hence
        // after the status check. Fragment programs keep the defaults 1, 1, 1 and -1.
        GLint g[3] = {1, 1, 1};
        glGetProgramiv(id, GL_COMPUTE_WORK_GROUP_SIZE, g);
        p.gruppe_ = {g[0], g[1], g[2]};
        p.gitterOrt_ = glGetUniformLocation(id, "effektGitter");
    }
    return p;
}
