#pragma once
// A model text loaded into a model object with the console logger, and
// solved or stepped: what the console printed on the way.
#include <PrintedLines.h>
#include <sc/ModelFactory.h>

#include <unistd.h>

#include <string>

namespace test
{
enum class Object
{
    NLE,
    WLS,
    DAE,
    ODE,
    ComplexNLE
};

enum class Source
{
    String,
    File
};

// The model's load from text, read from a string or from a file that holds
// its bytes.
template <typename M>
bool loadText(M& model, const std::string& text, Source source)
{
    if (source == Source::String)
        return model.initFromString(td::String(text.c_str(), text.size()));
    char path[] = "/tmp/console_text_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()))
        return false;
    close(fd);
    const bool loaded = model.initFromFile(td::String(path));
    unlink(path);
    return loaded;
}

// Loads the text into a model object of its kind with the console logger
// and, when it loads, solves it or makes steps from 0 (steps of the header's
// dTime); the lines printed on the way.
inline Lines printedFor(Object object, const std::string& text, Source source = Source::String, unsigned steps = 1)
{
    return printedLines([&](sc::ILog& log) {
        if (object == Object::DAE || object == Object::ODE)
        {
            const auto problem = object == Object::DAE ? sc::IDynamic::Problem::DAE : sc::IDynamic::Problem::ODE;
            sc::IRealDynamicModel* pModel = sc::createRealDynamicModel(problem, &log, 100);
            if (loadText(*pModel, text, source) && pModel->getSolverInterface()->reset(0))
                pModel->getSolverInterface()->step(steps);
            pModel->release();
            return;
        }
        const auto problem = object == Object::WLS ? sc::IStatic::Problem::WLS : sc::IStatic::Problem::NLE;
        if (object == Object::ComplexNLE)
        {
            sc::ICmplxStaticModel* pModel = sc::createCmplxStaticModel(problem, &log, 100);
            if (loadText(*pModel, text, source))
                pModel->getSolverInterface()->solve();
            pModel->release();
            return;
        }
        sc::IRealStaticModel* pModel = sc::createRealStaticModel(problem, &log, 100);
        if (loadText(*pModel, text, source))
            pModel->getSolverInterface()->solve();
        pModel->release();
    });
}
} // namespace test
