/*
 * The tokenizer's state that a directive among a call's arguments may
 * change: saved before the directive runs on the same tokenizer and given
 * back after it.
 */
#include "lex/TokenScanner.h"

TokenScanner::CallState TokenScanner::SaveCallState() const
{
    CallState state;
    state.curToken = curToken;
    state.flags = flags;
    state.identifier = identifier;
    state.numberTouchesNext = numberTouchesNext;
    state.expandedOnLine = expandedOnLine;
    return state;
}

void TokenScanner::RestoreCallState(CallState&& state)
{
    curToken = state.curToken;
    flags = state.flags;
    identifier = std::move(state.identifier);
    numberTouchesNext = state.numberTouchesNext;
    expandedOnLine = state.expandedOnLine;
}
