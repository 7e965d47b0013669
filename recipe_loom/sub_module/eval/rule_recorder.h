/*
 * RuleRecorder: completes a rule that the reader has read (its line and
 * its recipe lines) into the make context:
 *   .PHONY                     marks its prerequisites phony
 *   .SECONDEXPANSION           switches the second expansion on
 *   .EXPORT_ALL_VARIABLES      exports every variable
 *   targets with "%"           a pattern rule
 *   other targets              each gets the rule: its prerequisites
 *                              (static-pattern stems filled in) and recipe
 * The first ordinary target of a makefile becomes the default goal.
 */
#ifndef RECIPE_LOOM_EVAL_RULE_RECORDER_H
#define RECIPE_LOOM_EVAL_RULE_RECORDER_H

#include <optional>
#include <string>
#include <vector>

#include "eval/parse_context.h"
#include "eval/prerequisite.h"

namespace recipe_loom {

class MakeContext;
class Target;

class RuleRecorder {
public:
    RuleRecorder(MakeContext& context, const MakefileConfig& config) : context_(context), config_(config) {}

    // Completes the rule. A target-specific variable line completes its
    // targets without prerequisites and never sets the default goal.
    void process_rule(RuleContext& rule, bool is_target_variable_line = false);

private:
    void process_phony(const RuleContext& rule);
    std::vector<Prerequisite> expand_prerequisites(const RuleContext& rule);
    void process_target(const std::string& name, const RuleContext& rule,
                        const std::vector<Prerequisite>& prerequisites, bool is_target_variable_line);
    void set_default_goal(const std::string& name);
    std::optional<std::string> makefile_name() const;

    MakeContext& context_;
    const MakefileConfig& config_;
};

}  // namespace recipe_loom

#endif
