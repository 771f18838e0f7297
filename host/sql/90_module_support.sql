-- Routines the module itself relies on, beside the host's own.

-- Calls a configured procedure with text arguments passed as values, never as SQL text.
create or replace function tavro.executa_procedimento(p_rotina text, variadic p_args text[])
returns void language plpgsql as $$
declare
    v_rotina regproc := to_regproc(p_rotina);
    v_lista text;
begin
    if v_rotina is null then
        raise exception 'Procedimento % não existe.', p_rotina;
    end if;
    select string_agg(format('$1[%s]', i), ', ' order by i) into v_lista
      from generate_subscripts(p_args, 1) as i;
    execute format('call %s(%s)', v_rotina::text, coalesce(v_lista, '')) using p_args;
end;
$$;

-- The host settings table always has its one row.
insert into tavro.config_tavro (id_config_tavro) values (1) on conflict do nothing;

-- The planner's position of a new order counts the orders of its day across lines.
create index if not exists tabela_pcp_data_programacao on tavro_pcp.tabela_pcp (data_programacao);
