/*
 * RTE_ModuleIdent.h -- identification strings of a library module.
 *
 * Every module carries two strings that begin with the "@(#)" marker the
 * what(1) command looks for, followed by the module's name: one names the
 * source file and the build date, one the command that built it. Two
 * exported functions return them, so that the link step keeps the strings in
 * every program that links the module; the strings are marked used, so that
 * link-time optimisation keeps them even where nothing calls the functions.
 * Date and command come from the build (CLIENTRTE_BUILD_DATE,
 * CLIENTRTE_BUILD_COMMAND), never from __DATE__.
 *
 * Usage, at file scope of the module's source:
 *     CLIENTRTE_MODULE_IDENT(ven69_a, "ven69-a", "ven69-a.cpp")
 * defines ven69_a_force_data() and ven69_a_force_whatinfo().
 */
#ifndef RTE_MODULEIDENT_H
#define RTE_MODULEIDENT_H

#ifndef CLIENTRTE_BUILD_DATE
#error "CLIENTRTE_BUILD_DATE must be defined by the build"
#endif
#ifndef CLIENTRTE_BUILD_COMMAND
#error "CLIENTRTE_BUILD_COMMAND must be defined by the build"
#endif

#define CLIENTRTE_MODULE_IDENT(id, name, file)                                                   \
    extern "C" const char *id##_force_data(void);                                                \
    extern "C" const char *id##_force_whatinfo(void);                                            \
    __attribute__((used)) static const char id##_ident_data[] = "@(#)" name " " file             \
                                                                " " CLIENTRTE_BUILD_DATE;        \
    __attribute__((used)) static const char id##_ident_whatinfo[] = "@(#)" name                  \
                                                                    " " CLIENTRTE_BUILD_COMMAND; \
    extern "C" const char *id##_force_data(void) { return id##_ident_data; }                     \
    extern "C" const char *id##_force_whatinfo(void) { return id##_ident_whatinfo; }

#endif /* RTE_MODULEIDENT_H */
