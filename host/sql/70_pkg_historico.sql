-- Floor activity of an order: production entry and exit switched on and off,
-- each state kept as an interval of the order's history.
-- History codes: 'A' entry and exit on, 'E' entry only, 'S' exit only, 'P' stopped.

-- The order a routine is about to change, locked for the rest of the transaction.
CREATE FUNCTION tavro_pcp.ordem_travada(p_id_tabela_pcp numeric) RETURNS tavro_pcp.tabela_pcp
LANGUAGE plpgsql AS $$
DECLARE
    o  tavro_pcp.tabela_pcp%ROWTYPE;
BEGIN
    SELECT * INTO o FROM tavro_pcp.tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Ordem de Produção % não encontrada.', p_id_tabela_pcp;
    END IF;
    RETURN o;
END;
$$;

CREATE FUNCTION pkg_historico_horas_tabela_pcp.codigo_estado(p_entrada numeric, p_saida numeric)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
             WHEN coalesce(p_entrada, 0) = 1 AND coalesce(p_saida, 0) = 1 THEN 'A'
             WHEN coalesce(p_entrada, 0) = 1 THEN 'E'
             WHEN coalesce(p_saida, 0) = 1 THEN 'S'
             ELSE 'P'
           END
$$;

-- Switches the entry ('E') or exit ('S') of the order. The open interval is
-- closed and, unless the order is now stopped, a new one opens with the new
-- state; a stop leaves a closed 'P' row with its reason. The caller commits.
-- With p_valor (1 on, 0 off) a side already in that state is left alone, so a
-- list loaded before someone else switched the order never switches it back.
CREATE FUNCTION pkg_historico_horas_tabela_pcp.ativa_desativa(p_id_tabela_pcp numeric, p_motivo text,
                                                              p_lado text, p_valor numeric DEFAULT NULL)
RETURNS varchar
LANGUAGE plpgsql AS $$
DECLARE
    o          tavro_pcp.tabela_pcp%ROWTYPE;
    lado       text := upper(trim(coalesce(p_lado, '')));
    v_entrada  numeric;
    v_saida    numeric;
    novo       varchar;
    agora      timestamp(0) := localtimestamp(0);
BEGIN
    IF lado NOT IN ('E', 'S') THEN
        RAISE EXCEPTION 'Lado inválido para ativar/desativar a produção: "%". Use E (entrada) ou S (saída).', p_lado;
    END IF;

    o := tavro_pcp.ordem_travada(p_id_tabela_pcp);
    IF o.situacao = 'X' THEN
        RAISE EXCEPTION 'A Ordem de Produção % está cancelada.', p_id_tabela_pcp;
    END IF;

    v_entrada := coalesce(o.ativa_entrada, 0);
    v_saida := coalesce(o.ativa_saida, 0);
    IF p_valor IS NOT NULL AND (CASE WHEN lado = 'E' THEN v_entrada ELSE v_saida END) = p_valor THEN
        RETURN pkg_historico_horas_tabela_pcp.codigo_estado(v_entrada, v_saida);
    END IF;
    IF lado = 'E' THEN
        v_entrada := 1 - v_entrada;
    ELSE
        v_saida := 1 - v_saida;
    END IF;
    novo := pkg_historico_horas_tabela_pcp.codigo_estado(v_entrada, v_saida);

    UPDATE tavro_pcp.historico_horas_tabela_pcp
       SET data_fim = agora, usuario_fim = trim(current_user)
     WHERE id_tabela_pcp = p_id_tabela_pcp AND data_fim IS NULL;

    IF novo = 'P' THEN
        INSERT INTO tavro_pcp.historico_horas_tabela_pcp
               (id_tabela_pcp, data_inicio, usuario_inicio, data_fim, usuario_fim, situacao, motivo)
        VALUES (p_id_tabela_pcp, agora, trim(current_user), agora, trim(current_user), 'P', nullif(trim(p_motivo), ''));
    ELSE
        INSERT INTO tavro_pcp.historico_horas_tabela_pcp
               (id_tabela_pcp, data_inicio, usuario_inicio, situacao, motivo)
        VALUES (p_id_tabela_pcp, agora, trim(current_user), novo, nullif(trim(p_motivo), ''));
    END IF;

    UPDATE tavro_pcp.tabela_pcp
       SET ativa_entrada = v_entrada, ativa_saida = v_saida
     WHERE id_tabela_pcp = p_id_tabela_pcp;

    RETURN novo;
END $$;

-- Floor situation of an order from its own columns and two facts of its history: whether it
-- ever ran and whether an interval is still open. A plain expression, so that a list computing
-- the facts for all its orders at once gets it inlined into its own plan.
CREATE FUNCTION pkg_historico_horas_tabela_pcp.estado_ordem(p_situacao varchar, p_data_encerramento timestamp,
                                                            p_data_fechamento timestamp, p_rodou boolean,
                                                            p_aberto boolean)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
             WHEN p_situacao = 'X' THEN 'Cancelada'
             WHEN p_data_fechamento IS NOT NULL THEN 'Fechada'
             WHEN p_data_encerramento IS NOT NULL THEN 'Encerrada'
             WHEN p_situacao = 'W' THEN 'Ag.Aprovação'
             WHEN p_situacao = 'P' THEN 'Pausa'
             WHEN p_rodou AND NOT p_aberto THEN 'Finalizada'
             ELSE 'Iniciada'
           END
$$;

-- Code of the order's latest history row; null when the order never ran.
CREATE FUNCTION pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT h.situacao
      FROM tavro_pcp.historico_horas_tabela_pcp h
     WHERE h.id_tabela_pcp = p_id_tabela_pcp
     ORDER BY h.id_historico_horas_tabela_pcp DESC
     LIMIT 1
$$;

-- Floor situation of the order. "Iniciada": in the planners' hands and not
-- stopped on the floor; "Finalizada": it ran and nothing is open any more.
CREATE FUNCTION pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp numeric) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT pkg_historico_horas_tabela_pcp.estado_ordem(t.situacao, t.data_encerramento, t.data_fechamento,
                                                       h.existe, h.aberto)
      FROM tavro_pcp.tabela_pcp t
      CROSS JOIN LATERAL (
             SELECT count(*) > 0 AS existe,
                    count(*) FILTER (WHERE x.data_fim IS NULL) > 0 AS aberto
               FROM tavro_pcp.historico_horas_tabela_pcp x
              WHERE x.id_tabela_pcp = t.id_tabela_pcp) h
     WHERE t.id_tabela_pcp = p_id_tabela_pcp
$$;

-- End of production: the end date of an ended order, else the end of the last
-- interval when nothing is running; null while running or never started.
CREATE FUNCTION pkg_historico_horas_tabela_pcp.termino_producao(p_id_tabela_pcp numeric) RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(t.data_encerramento,
                    (SELECT CASE WHEN count(*) FILTER (WHERE h.data_fim IS NULL) = 0 THEN max(h.data_fim) END
                       FROM tavro_pcp.historico_horas_tabela_pcp h
                      WHERE h.id_tabela_pcp = t.id_tabela_pcp))
      FROM tavro_pcp.tabela_pcp t
     WHERE t.id_tabela_pcp = p_id_tabela_pcp
$$;
